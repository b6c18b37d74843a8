#include "interaction/NumberText.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>

namespace interaction {

namespace {

std::atomic<char32_t> g_separator{U'.'};

// The exact decimal digits of a finite, non-zero double's magnitude: the value is
// 0.d0 d1 d2 ... scaled so that d0 has the decimal exponent `exponent`. Every
// double is an integer times a power of two, and 2^-k = 5^k / 10^k, so the digits
// of m * 5^k (or m * 2^k) are exact and finite. Library printing cannot be used:
// glibc rounds exact halves to even, and the labels want them away from zero.
class DecimalDigits {
 public:
  explicit DecimalDigits(double value) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int binaryExponent;
    if (biased == 0) {
      binaryExponent = -1074;
    } else {
      mantissa |= std::uint64_t{1} << 52;
      binaryExponent = biased - 1075;
    }
    while ((mantissa & 1) == 0 && binaryExponent < 0) {
      mantissa >>= 1;
      ++binaryExponent;
    }

    // The integer part in base 10^9 limbs, least significant first.
    limbs_[0] = static_cast<std::uint32_t>(mantissa % kBase);
    limbs_[1] = static_cast<std::uint32_t>((mantissa / kBase) % kBase);
    limbs_[2] = static_cast<std::uint32_t>(mantissa / kBase / kBase);
    used_ = 3;
    int pointShift = 0;
    if (binaryExponent >= 0) {
      for (int left = binaryExponent; left > 0; left -= 30) MultiplyBy(std::uint32_t{1} << (left < 30 ? left : 30));
    } else {
      for (int left = -binaryExponent; left > 0; left -= 13) {
        std::uint32_t factor = 1;
        for (int i = 0; i < (left < 13 ? left : 13); ++i) factor *= 5;
        MultiplyBy(factor);
      }
      pointShift = binaryExponent;
    }
    while (used_ > 1 && limbs_[used_ - 1] == 0) --used_;

    // Limbs to digit characters, most significant first.
    count_ = 0;
    char top[10];
    int topLen = 0;
    for (std::uint32_t t = limbs_[used_ - 1]; t > 0; t /= 10) top[topLen++] = static_cast<char>(t % 10);
    while (topLen > 0) digits_[count_++] = top[--topLen];
    for (int i = used_ - 2; i >= 0; --i) {
      std::uint32_t t = limbs_[i];
      for (int j = 8; j >= 0; --j) {
        digits_[count_ + j] = static_cast<char>(t % 10);
        t /= 10;
      }
      count_ += 9;
    }
    exponent_ = count_ - 1 + pointShift;
  }

  // Keeps the first `keep` digits (keep may be 0 or negative), rounding the rest
  // away: a dropped first digit of 5 or more rounds up, which sends exact halves
  // away from zero. A carry out of the top digit raises the exponent.
  void RoundTo(int keep) {
    if (keep >= count_) return;
    if (keep < 0) {
      count_ = 0;
      return;
    }
    const bool up = digits_[keep] >= 5;
    count_ = keep;
    if (!up) return;
    int i = count_ - 1;
    while (i >= 0 && digits_[i] == 9) --i;
    if (i < 0) {
      // All nines (or nothing kept): the result is a single 1 one decade higher.
      digits_[0] = 1;
      count_ = 1;
      ++exponent_;
      return;
    }
    ++digits_[i];
    count_ = i + 1;
  }

  void DropTrailingZeros() {
    while (count_ > 0 && digits_[count_ - 1] == 0) --count_;
  }

  bool IsZero() const { return count_ == 0; }
  int Exponent() const { return exponent_; }
  int Count() const { return count_; }
  // The digit with decimal exponent e, 0 outside the kept digits.
  int DigitAt(int e) const {
    const int i = exponent_ - e;
    return (i >= 0 && i < count_) ? digits_[i] : 0;
  }

 private:
  static constexpr std::uint32_t kBase = 1000000000;
  // 2^53 * 5^1074 has 767 digits, 2^1024 has 309: 100 limbs hold either.
  static constexpr int kLimbs = 100;

  void MultiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < used_; ++i) {
      const std::uint64_t p = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(p % kBase);
      carry = p / kBase;
    }
    while (carry > 0) {
      limbs_[used_++] = static_cast<std::uint32_t>(carry % kBase);
      carry /= kBase;
    }
  }

  std::uint32_t limbs_[kLimbs] = {};
  int used_ = 0;
  char digits_[kLimbs * 9] = {};
  int count_ = 0;
  int exponent_ = 0;
};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendDigit(std::string& out, int d) { out += static_cast<char>('0' + d); }

// Neither label ever receives these from the program; they get a readable text anyway.
bool AppendNonFinite(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NAN";
    return true;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-INF" : "INF";
    return true;
  }
  return false;
}

}  // namespace

void NumberText::SetDecimalSeparator(char32_t separator) {
  if (separator == 0) separator = U'.';
  g_separator.store(separator, std::memory_order_relaxed);
}

char32_t NumberText::DecimalSeparator() { return g_separator.load(std::memory_order_relaxed); }

std::string NumberText::FloatToText(double value) {
  std::string out;
  if (AppendNonFinite(out, value)) return out;
  if (value == 0) return "0";  // -0 included
  if (value < 0) out += '-';

  DecimalDigits d(std::fabs(value));
  d.RoundTo(15);
  d.DropTrailingZeros();
  const int e = d.Exponent();
  const int last = e - d.Count() + 1;  // exponent of the last digit kept
  const char32_t sep = DecimalSeparator();

  // The form is chosen on the rounded magnitude, so 9.99999999999999999e-5 is
  // written as 0.0001 and 999999999999999.9 as 1E15.
  if (e >= -4 && e < 15) {
    if (e >= 0) {
      for (int k = e; k >= 0; --k) AppendDigit(out, d.DigitAt(k));
    } else {
      out += '0';
    }
    if (last < 0) {
      AppendUtf8(out, sep);
      for (int k = -1; k >= last; --k) AppendDigit(out, d.DigitAt(k));
    }
  } else {
    AppendDigit(out, d.DigitAt(e));
    if (d.Count() > 1) {
      AppendUtf8(out, sep);
      for (int k = e - 1; k >= last; --k) AppendDigit(out, d.DigitAt(k));
    }
    out += 'E';
    if (e < 0) out += '-';
    out += std::to_string(e < 0 ? -e : e);
  }
  return out;
}

std::string NumberText::FpsText(float framesPerSecond) {
  const double value = framesPerSecond;  // exact widening
  std::string out;
  if (!AppendNonFinite(out, value)) {
    int e = 0;
    bool zero = value == 0;
    DecimalDigits d(zero ? 1.0 : std::fabs(value));
    if (!zero) {
      // Keep every digit down to the hundredths.
      d.RoundTo(d.Exponent() + 3);
      zero = d.IsZero();
      e = d.Exponent();
    }
    // "-" for every negative value, also one that rounds to 0.00.
    if (value < 0) out += '-';
    if (zero || e < 0) {
      out += '0';
    } else {
      for (int k = e; k >= 0; --k) AppendDigit(out, d.DigitAt(k));
    }
    AppendUtf8(out, DecimalSeparator());
    AppendDigit(out, zero ? 0 : d.DigitAt(-1));
    AppendDigit(out, zero ? 0 : d.DigitAt(-2));
  }
  out += " FPS";
  return out;
}

}  // namespace interaction
