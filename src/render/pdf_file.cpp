// SPDX-License-Identifier: MIT
#include "render/pdf_file.h"

#include <zlib.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "render/vector_text.h"

namespace pelorim {

// Builds a one-page PDF in memory from a symbol picture. The input is checked first, then the
// drawing operators are written as text, and both that text and the optional image become numbered
// objects in one growing byte buffer. The objects refer to each other by fixed numbers, so the
// order in which they are added is part of the format. A cross-reference table of their byte
// offsets closes the file. The assertion keeps the public page limit equal to the one the shared
// side check uses.
static_assert(kMaxPdfSide == detail::kMaxPageSide);

namespace {

// A colour as PDF operands: three numbers 0 ... 1.
std::string ColourOperands(Colour colour) {
  char text[48];
  // Four significant digits, trailing zeros dropped: 255 gives 1, 128 gives 0.502.
  std::snprintf(text, sizeof text, "%.4g %.4g %.4g", colour.red / 255.0, colour.green / 255.0,
                colour.blue / 255.0);
  return text;
}

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& bytes) {
  // The worst-case size, so one call has room enough; compress2 then overwrites size with the
  // length really written.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<std::uint8_t> packed(size);
  if (compress2(packed.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()),
                Z_BEST_SPEED) != Z_OK) {
    throw std::runtime_error("cannot compress the picture for the PDF file");
  }
  packed.resize(size);
  return packed;
}

// The page's drawing: background, the dark pixels as one path filled at once, then the image.
// scale is points per pixel; whole numbers print without a fraction.
std::string PageContent(const Picture& picture, double scale,
                        const std::optional<PdfImage>& image) {
  const double page_height = picture.height * scale;
  std::string content = ColourOperands(picture.background) + " rg\n0 0 " +
                        detail::DecimalText(picture.width * scale) + ' ' +
                        detail::DecimalText(page_height) + " re f\n" +
                        ColourOperands(picture.foreground) + " rg\n";
  const std::string side = detail::DecimalText(scale);
  bool any = false;
  // A run covers start up to but not including end. With 10 rows at scale 2, a run from 2 to 5 in
  // row 0 becomes "4 18 6 2 re".
  detail::ForEachDarkRun(picture, [&](int y, int start, int end) {
    // PDF counts y upwards from the bottom of the page.
    content += detail::DecimalText(start * scale) + ' ' +
               detail::DecimalText(page_height - (y + 1) * scale) + ' ' +
               detail::DecimalText((end - start) * scale) + ' ' + side + " re\n";
    any = true;
  });
  // Without a dark run there is no path to fill, so the operator is left out.
  if (any) content += "f\n";
  if (image) {
    // An image occupies the unit square, so the matrix stretches it and moves its lower-left
    // corner: top 5 and height 10 on a 100-point page give y = 85. q and Q confine the matrix to
    // the image.
    content += "q " + detail::DecimalText(image->shown_width) + " 0 0 " +
               detail::DecimalText(image->shown_height) + ' ' + detail::DecimalText(image->left) +
               ' ' + detail::DecimalText(page_height - image->top - image->shown_height) +
               " cm /Logo Do Q\n";
  }
  return content;
}

// Objects are numbered from 1 in the order they are added. Finish comes last and once, since it
// moves the buffer out.
class PdfBuilder {
 public:
  // The comment line of bytes above 127 marks the file as binary.
  PdfBuilder() { Append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"); }

  // Starts object number offsets_.size() + 1.
  void Object(const std::string& body) {
    BeginObject();
    Append(body);
    Append("\nendobj\n");
  }
  void StreamObject(const std::string& dictionary, const std::vector<std::uint8_t>& data) {
    BeginObject();
    // The length counts the data alone, not the line break before endstream.
    Append("<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n");
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    Append("\nendstream\nendobj\n");
  }
  std::vector<std::uint8_t> Finish() {
    const std::size_t xref = bytes_.size();
    // The extra entry is object 0, the head of the free list.
    Append("xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n");
    for (std::size_t offset : offsets_) {
      char entry[24];
      // Each entry must be exactly 20 bytes, hence the space before the line feed.
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
      Append(entry);
    }
    Append("trailer\n<< /Size " + std::to_string(offsets_.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
    return std::move(bytes_);
  }

 private:
  void BeginObject() {
    // Recorded before the object's header is appended, because the table must point at the object
    // number.
    offsets_.push_back(bytes_.size());
    Append(std::to_string(offsets_.size()) + " 0 obj\n");
  }
  void Append(const std::string& text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }

  std::vector<std::uint8_t> bytes_;
  std::vector<std::size_t> offsets_;
};

}  // namespace

std::vector<std::uint8_t> EncodePdf(const Picture& picture, int scale,
                                    const std::optional<PdfImage>& image) {
  if (scale < 1) {
    throw std::invalid_argument("a PDF page side must be 1 to " + std::to_string(kMaxPdfSide) +
                                " points");
  }
  return EncodePdfInPoints(picture, scale, image);
}

std::vector<std::uint8_t> EncodePdfInPoints(const Picture& picture, double points_per_pixel,
                                            const std::optional<PdfImage>& image) {
  const double scale = points_per_pixel;
  CheckPicture(picture);
  detail::CheckPageSides(picture.width * scale, picture.height * scale, "a PDF");
  // Widened before multiplying, so the product is not computed in int; 10 x 4 pixels need 120
  // bytes.
  if (image && (image->width < 1 || image->height < 1 ||
                image->rgb.size() != static_cast<std::size_t>(image->width) * image->height * 3)) {
    throw std::invalid_argument("the PDF image's pixels do not match its size");
  }

  const std::string width = detail::DecimalText(picture.width * scale);
  const std::string height = detail::DecimalText(picture.height * scale);
  const std::string content = PageContent(picture, scale, image);

  PdfBuilder pdf;
  // Catalog 1, page tree 2, page 3, drawing 4, image 5: the references below and the trailer's
  // root rely on this order.
  pdf.Object("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.Object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + width + ' ' + height +
             "] /Contents 4 0 R /Resources << " + (image ? "/XObject << /Logo 5 0 R >> " : "") +
             ">> >>");
  pdf.StreamObject("", std::vector<std::uint8_t>(content.begin(), content.end()));
  if (image) {
    pdf.StreamObject("/Type /XObject /Subtype /Image /Width " + std::to_string(image->width) +
                         " /Height " + std::to_string(image->height) +
                         " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
                     Deflate(image->rgb));
  }
  return pdf.Finish();
}

}  // namespace pelorim
