// SPDX-License-Identifier: MIT
// The one-line payloads: a place (geo:), a call (tel:), a message (SMSTO:) and a mail (mailto:).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "payloads/field_error.h"

namespace pelorim::payloads {

// geo:lat,lon (RFC 5870). Each a decimal number with up to 6 decimals, latitude -90 ... 90,
// longitude -180 ... 180; a "+" sign is dropped.
struct GeoFields {
  std::string latitude;
  std::string longitude;
};

// The two numbers of the command line's "LAT,LON" (blanks around each dropped); both empty when
// there is no comma.
GeoFields ParseGeo(std::string_view text);

// tel:NUMBER (RFC 3966): digits with an optional leading "+", the visual separators (blanks,
// "-", ".", "(", ")") removed.
struct CallFields {
  std::string number;
};

// SMSTO:NUMBER:TEXT, the number as for a call; the text may be empty.
struct SmsFields {
  std::string number;
  std::string body;
};

// mailto:ADDRESS?subject=...&body=... (RFC 6068), subject and body percent-encoded as UTF-8,
// line breaks of the body as %0D%0A.
struct MailFields {
  std::string address;  // needed: local-part@domain
  std::string subject;
  std::string body;
};

// The number with its visual separators removed; not checked.
std::string NormalizePhoneNumber(std::string_view number);

std::vector<FieldError> Check(const GeoFields& fields);
std::vector<FieldError> Check(const CallFields& fields);
std::vector<FieldError> Check(const SmsFields& fields);
std::vector<FieldError> Check(const MailFields& fields);

BuildResult Build(const GeoFields& fields);
BuildResult Build(const CallFields& fields);
BuildResult Build(const SmsFields& fields);
BuildResult Build(const MailFields& fields);

}  // namespace pelorim::payloads
