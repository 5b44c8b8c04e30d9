// SPDX-License-Identifier: MIT
// FiniteField and ReedSolomon: Init with arbitrary arguments, then operations with arbitrary
// operands. An element out of the tables may throw std::out_of_range, a result beyond 32 bits
// std::overflow_error, and nothing worse; a refused Init changes nothing, except that a coder
// given another field holds it without a code. In true fields (the QR Code field and others known
// to be fields) the table forms agree with the direct forms and results stay in the field; one
// Reed-Solomon coder is taken through sequences of Init, SetField, SetGenerator and
// ComputeParity, and every codeword it computes over a true field evaluates to zero at every root
// of its generator polynomial.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "coding/finite_field.h"
#include "coding/reed_solomon.h"

namespace {

using pelorim::FiniteField;
using pelorim::ReedSolomon;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "coding_fuzzer: %s\n", what);
    std::abort();
  }
}

// Fields that are fields: size, reduction polynomial, a primitive element.
struct KnownField {
  int size;
  int polynomial;
  int generator;
};
constexpr KnownField kKnownFields[] = {
    {256, 0x11D, 2},                   // QR Code (ISO/IEC 18004 clause 7.5.2)
    {256, 0x11D, 0},                   // the same, smallest primitive element found by Init
    {256, 0x12D, 2},                   // Data Matrix (ISO/IEC 16022)
    {16, 0x13, 2},                     // GF(16), x^4 + x + 1: QR Code's format information field
    {64, 0x43, 2},                     // GF(64), x^6 + x + 1: Aztec data words
    {1024, 0x409, 2},                  // GF(1024), x^10 + x^3 + 1: Aztec
    {4096, 0x1069, 2},                 // GF(4096), x^12 + x^6 + x^5 + x^3 + 1: Aztec
    {929, 0, 3},                       // prime field of PDF417
    {113, 0, 3},                       // a small prime field
    {2, 0, 0},                         // GF(2)
    {3, 0, 2},         {16381, 0, 0},  // the largest prime below 2^14
};

// An operand: mostly an element, sometimes just outside, sometimes any integer.
int Operand(FuzzedDataProvider& provider, int size) {
  const std::uint8_t choice = provider.ConsumeIntegral<std::uint8_t>();
  if (choice < 200 && size > 0) return provider.ConsumeIntegralInRange<int>(0, size - 1);
  if (choice < 230) return provider.ConsumeIntegralInRange<int>(-2, 16385);
  return provider.ConsumeIntegral<int>();
}

bool InField(int value, const FiniteField& field) {
  return value >= 0 && value < field.Size();
}

// Every operation once; out-of-table elements may throw std::out_of_range, which is caught here.
void Operate(FuzzedDataProvider& provider, const FiniteField& field, bool true_field) {
  const int rounds = provider.ConsumeIntegralInRange<int>(1, 16);
  for (int round = 0; round < rounds && provider.remaining_bytes() > 0; ++round) {
    const int a = Operand(provider, field.Size());
    const int b = Operand(provider, field.Size());
    const long long k = provider.ConsumeIntegral<long long>();
    const bool elements = InField(a, field) && InField(b, field);
    try {
      const int sum = field.Add(a, b);
      const int difference = field.Subtract(a, b);
      const int negation = field.Negate(a);
      const int product = field.Multiply(a, b);
      const int quotient = field.Divide(a, b);
      const int inverse = field.Inverse(a);
      const int log = field.Log(a);
      const int power = field.Exp(k);
      const int product_direct = field.MultiplyDirect(a, b);
      const int inverse_direct = field.InverseDirect(a);
      const int quotient_direct = field.DivideDirect(a, b);
      (void)field.LogTableAt(a);
      (void)field.ExpTableAt(b);
      // What holds in any field set up by Init, meaningful or not.
      if (elements) {
        Check(field.Subtract(sum, b) == a, "(a + b) - b != a");
        Check(field.Add(a, negation) == 0, "a + (-a) != 0");
        if (a == 0 || b == 0) Check(product == 0 && product_direct == 0, "product with 0 not 0");
        if (b == 0) Check(quotient == 0, "Divide(a, 0) != 0");
        if (a == 0) Check(inverse == 0, "Inverse(0) != 0");
      }
      if (elements && true_field) {
        Check(InField(sum, field) && InField(difference, field) && InField(negation, field),
              "sum, difference or negation outside the field");
        Check(InField(product, field) && InField(quotient, field) && InField(inverse, field),
              "product, quotient or inverse outside the field");
        Check(InField(power, field), "power outside the field");
        Check(log >= 0 && log < field.Size(), "logarithm out of range");
        Check(product == product_direct, "Multiply != MultiplyDirect");
        Check(product == field.Multiply(b, a), "Multiply not commutative");
        if (a != 0) {
          Check(field.Multiply(a, inverse) == 1, "a * Inverse(a) != 1");
          Check(field.Exp(log) == a, "Exp(Log(a)) != a");
          if (field.IsBinary() && field.Size() >= 4) {
            Check(inverse == inverse_direct, "Inverse != InverseDirect");
          }
        }
        if (b != 0) {
          Check(field.Multiply(quotient, b) == a, "(a / b) * b != a");
          if (field.IsBinary() && field.Size() >= 4) {
            Check(quotient == quotient_direct, "Divide != DivideDirect");
          }
        }
        Check(field.Exp(k) == field.Exp(k % (field.Size() - 1)), "Exp not periodic");
      }
    } catch (const std::out_of_range&) {
      Check(!elements || !true_field, "std::out_of_range for elements of a true field");
    } catch (const std::overflow_error&) {
      // A result beyond 32 bits, which only operands far outside the field can cause.
      Check(!elements || !true_field, "std::overflow_error for elements of a true field");
    }
  }
}

// Init with arbitrary arguments; a refusal must leave the field as it was.
void FuzzFieldInit(FuzzedDataProvider& provider, FiniteField& field) {
  const int size = provider.ConsumeBool() ? provider.ConsumeIntegralInRange<int>(-2, 16386)
                                          : provider.ConsumeIntegral<int>();
  const int polynomial = provider.ConsumeIntegral<int>();
  const int generator = provider.ConsumeBool() ? provider.ConsumeIntegralInRange<int>(-2, 16386)
                                               : provider.ConsumeIntegral<int>();
  const int old_size = field.Size();
  const int old_polynomial = field.Polynomial();
  const int old_generator = field.Generator();
  const int old_exp = field.ExpTableAt(1);
  bool accepted = false;
  try {
    accepted = field.Init(size, polynomial, generator);
  } catch (const std::out_of_range&) {
    // A generator outside the tables, or an element escaping them (a polynomial or generator
    // that makes no field): the instance stays as it was.
    Check(field.Size() == old_size && field.Polynomial() == old_polynomial &&
              field.Generator() == old_generator && field.ExpTableAt(1) == old_exp,
          "a throwing Init changed the field");
    return;
  }
  const bool size_ok = size >= 2 && size <= FiniteField::kTableSize;
  const bool binary = size > 0 && (size & (size - 1)) == 0;
  if (!size_ok || (binary && size != 2 && polynomial == 0)) {
    Check(!accepted, "Init accepted an unusable size or polynomial");
  }
  if (!accepted) {
    Check(field.Size() == old_size && field.Polynomial() == old_polynomial &&
              field.Generator() == old_generator && field.ExpTableAt(1) == old_exp,
          "a refused Init changed the field");
  } else {
    Check(field.Size() == size, "Init accepted but Size differs");
  }
}

// Evaluates the codeword polynomial (ascending powers, buffer[0 ... n-1]) at x.
int Evaluate(const FiniteField& field, const std::vector<std::int32_t>& codeword, int n, int x) {
  int value = 0;
  for (int i = n - 1; i >= 0; --i)
    value = field.Add(field.Multiply(value, x), codeword[i]);
  return value;
}

// What one ReedSolomon instance must hold after each call: the field for the next Init and the
// code of the last successful Init, which goes when another field is set (by SetField or by an
// Init that is then refused).
struct CoderModel {
  const FiniteField* held = nullptr;
  bool has_code = false;
  const FiniteField* code_field = nullptr;
  int data_count = 0;
  int ec_count = 0;
  int generator = 0;
  int first_root = 0;
};

void CheckState(const ReedSolomon& coder, const CoderModel& model) {
  Check(coder.Field() == model.held, "the field held is not the one last given");
  Check(coder.DataCount() == (model.has_code ? model.data_count : 0) &&
            coder.EcCount() == (model.has_code ? model.ec_count : 0) &&
            coder.FirstRoot() == (model.has_code ? model.first_root : 0),
        "the code is not the one of the last successful Init over the field held");
}

// A field given to Init or SetField: the true field, the fuzzed one, or none.
const FiniteField* ChooseField(FuzzedDataProvider& provider, const FiniteField& true_field,
                               const FiniteField& other_field) {
  const std::uint8_t choice = provider.ConsumeIntegral<std::uint8_t>() % 3;
  return choice == 0 ? &true_field : choice == 1 ? &other_field : nullptr;
}

void HoldField(CoderModel& model, const FiniteField* field) {
  if (field == model.held) return;
  model.held = field;
  model.has_code = false;
}

// Init with arbitrary arguments: a refused block shape changes nothing; another field given to
// a refused Init is held, without a code.
void InitStep(FuzzedDataProvider& provider, ReedSolomon& coder, CoderModel& model,
              const FiniteField& true_field, const FiniteField& other_field) {
  const bool small = provider.ConsumeBool();
  const int data_count =
      small ? provider.ConsumeIntegralInRange<int>(-1, 300) : provider.ConsumeIntegral<int>();
  const int ec_count =
      small ? provider.ConsumeIntegralInRange<int>(-1, 80) : provider.ConsumeIntegral<int>();
  const FiniteField* field = ChooseField(provider, true_field, other_field);
  const int generator = provider.ConsumeBool() ? 0 : Operand(provider, 256);
  const int first_root = provider.ConsumeBool() ? provider.ConsumeIntegralInRange<int>(0, 2)
                                                : provider.ConsumeIntegral<int>();
  const long long length = static_cast<long long>(data_count) + ec_count;
  // Refused before anything is stored: the block shape and a negative first root.
  const bool shape_ok =
      data_count >= 1 && ec_count >= 1 && length <= ReedSolomon::kMaxLength && first_root >= 0;
  bool accepted = false;
  try {
    accepted = coder.Init(data_count, ec_count, field, generator, first_root);
  } catch (const std::out_of_range&) {
    // A generator or root that leaves the field's tables.
    Check(shape_ok, "Init threw for arguments it should have refused");
  } catch (const std::overflow_error&) {
    Check(shape_ok, "Init threw for arguments it should have refused");
  }
  if (!shape_ok) Check(!accepted, "Init accepted an unusable block shape or first root");
  if (shape_ok && field != nullptr) HoldField(model, field);
  if (accepted) {
    model.has_code = true;
    model.code_field = model.held;
    model.data_count = data_count;
    model.ec_count = ec_count;
    model.generator = coder.Generator();
    model.first_root = first_root;
    Check(generator == 0 || coder.Generator() == generator, "Init stored another generator");
  }
  CheckState(coder, model);
}

void SetFieldStep(FuzzedDataProvider& provider, ReedSolomon& coder, CoderModel& model,
                  const FiniteField& true_field, const FiniteField& other_field) {
  const FiniteField* field = ChooseField(provider, true_field, other_field);
  coder.SetField(field);
  HoldField(model, field);
  CheckState(coder, model);
}

// ComputeParity on a buffer of any length around K + E, with data in the field or anything.
// Without a code nothing is written; with one over the true field, the codeword vanishes at
// every root of the generator polynomial.
void ParityStep(FuzzedDataProvider& provider, const ReedSolomon& coder, const CoderModel& model,
                const FiniteField& true_field) {
  if (!model.has_code) {
    std::vector<std::int32_t> buffer(4, 7);
    coder.ComputeParity(buffer);
    Check(buffer == std::vector<std::int32_t>(4, 7), "ComputeParity without a code wrote");
    return;
  }
  const int k = model.data_count;
  const int e = model.ec_count;
  const int length = provider.ConsumeIntegralInRange<int>(0, k + e + 4);
  const int field_size = model.code_field->Size();
  const bool data_in_field = provider.ConsumeIntegral<std::uint8_t>() < 220 && field_size >= 2;
  std::vector<std::int32_t> buffer(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i) {
    buffer[i] = data_in_field ? provider.ConsumeIntegralInRange<int>(0, field_size - 1)
                              : provider.ConsumeIntegral<int>();
  }
  const std::vector<std::int32_t> before = buffer;
  const bool true_code = model.code_field == &true_field && data_in_field;
  try {
    coder.ComputeParity(buffer);
  } catch (const std::overflow_error&) {
    Check(!true_code, "std::overflow_error for elements of a true field");
    return;
  } catch (const std::out_of_range&) {
    Check(!true_code || length < k + e,
          "std::out_of_range for a full buffer of elements of a true field");
    Check(buffer == before, "ComputeParity threw after writing");
    return;
  }
  Check(length >= k + e, "ComputeParity accepted a buffer shorter than K + E");
  for (int i = e; i < length; ++i)
    Check(buffer[i] == before[i], "ComputeParity changed data");
  if (!true_code) return;
  const FiniteField& f = true_field;
  const int g = model.generator;
  for (int i = 0; i < e; ++i)
    Check(InField(buffer[i], f), "parity symbol outside the field");
  // Syndrome check: the codeword vanishes at generator^(first_root + j), j = 0 ... E-1.
  if (g > 0 && g < f.Size()) {
    for (int j = 0; j < e; ++j) {
      const long long exponent = static_cast<long long>(model.first_root) + j;
      const int root = f.Exp(static_cast<long long>(f.Log(g)) * (exponent % (f.Size() - 1)));
      Check(Evaluate(f, buffer, k + e, root) == 0, "codeword does not vanish at a root");
    }
  }
}

// One instance through a sequence of calls: up to three Init calls and a ComputeParity, then any
// mix of Init, SetField, SetGenerator and ComputeParity while input lasts.
void FuzzReedSolomon(FuzzedDataProvider& provider, const FiniteField& true_field,
                     const FiniteField& other_field) {
  ReedSolomon coder;
  CoderModel model;
  const int calls = provider.ConsumeIntegralInRange<int>(1, 3);
  for (int call = 0; call < calls && provider.remaining_bytes() > 0; ++call)
    InitStep(provider, coder, model, true_field, other_field);
  ParityStep(provider, coder, model, true_field);
  while (provider.remaining_bytes() > 0) {
    switch (provider.ConsumeIntegral<std::uint8_t>() % 4) {
      case 0:
        InitStep(provider, coder, model, true_field, other_field);
        break;
      case 1:
        SetFieldStep(provider, coder, model, true_field, other_field);
        break;
      case 2: {
        const int generator = Operand(provider, 256);
        coder.SetGenerator(generator);
        Check(coder.Generator() == generator, "SetGenerator did not store the generator");
        CheckState(coder, model);  // the code keeps its roots
        break;
      }
      default:
        ParityStep(provider, coder, model, true_field);
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider provider(bytes, size);
  // 64 KB each: on the heap.
  auto field = std::make_unique<FiniteField>();
  auto known = std::make_unique<FiniteField>();
  const KnownField& known_field =
      kKnownFields[provider.ConsumeIntegralInRange<std::size_t>(0, std::size(kKnownFields) - 1)];
  Check(known->Init(known_field.size, known_field.polynomial, known_field.generator),
        "a true field was refused");

  switch (provider.ConsumeIntegral<std::uint8_t>() % 3) {
    case 0:
      Operate(provider, *known, true);
      break;
    case 1:
      FuzzFieldInit(provider, *field);
      FuzzFieldInit(provider, *field);
      // The table forms need a successful Init.
      if (field->Size() >= 2) Operate(provider, *field, false);
      break;
    default:
      FuzzFieldInit(provider, *field);
      FuzzReedSolomon(provider, *known, *field);
      break;
  }
  return 0;
}
