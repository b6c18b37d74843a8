/*
 * Reads the text form of the window definition into a DefNode tree by recursive descent. A Parser
 * walks a string_view with one cursor, skips whitespace and // comments before each token, and
 * builds nodes, properties and values in stored order. Any malformed token throws DefinitionError
 * naming the 1-based line at the cursor. The DefValue accessors convert the stored text only when
 * asked, and throw when the kind does not fit.
 */
#include "scene/definition/Definition.h"

#include <cctype>
#include <cstdlib>

namespace scene {

namespace {

class Parser {
 public:
  // The text is held as a view and not copied, so it must stay alive while the parser is in use.
  explicit Parser(std::string_view text) : text_(text) {}

  // Exactly one top-level object is accepted; anything but whitespace or comments after its 'end'
  // fails.
  DefNode ParseRoot() {
    SkipSpace();
    DefNode root = ParseObject();
    SkipSpace();
    if (pos_ != text_.size()) Fail("text after the last 'end'");
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    // Counts the newlines before the cursor: for "object A: B\n  x" with the cursor at 14, the
    // line is 2.
    int line = 1;
    for (size_t i = 0; i < pos_ && i < text_.size(); ++i) line += text_[i] == '\n';
    throw DefinitionError("window definition, line " + std::to_string(line) + ": " + what);
  }

  // A // comment runs up to its newline, which the next round skips as space. A lone '/' stops the
  // skipping and is left for the caller to reject.
  void SkipSpace() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  // '.' counts as part of a word, so a dotted path such as Position.Coordinates reads as one name.
  static bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

  std::string Word() {
    SkipSpace();
    const size_t start = pos_;
    while (pos_ < text_.size() && IsWordChar(text_[pos_])) ++pos_;
    if (start == pos_) Fail("a name was expected");
    return std::string(text_.substr(start, pos_ - start));
  }

  void Expect(char c) {
    SkipSpace();
    if (pos_ >= text_.size() || text_[pos_] != c) Fail(std::string("'") + c + "' was expected");
    ++pos_;
  }

  // Matches a whole word only: "endless" is not "end", because the 'l' after it is a word
  // character. Apart from skipping space, the cursor does not move.
  bool PeekKeyword(std::string_view kw) {
    SkipSpace();
    if (text_.substr(pos_, kw.size()) != kw) return false;
    const size_t after = pos_ + kw.size();
    return after >= text_.size() || !IsWordChar(text_[after]);
  }

  DefNode ParseObject() {
    if (!PeekKeyword("object")) Fail("'object' was expected");
    // 6 is the length of "object", already matched by PeekKeyword.
    pos_ += 6;
    DefNode node;
    node.name = Word();
    Expect(':');
    node.className = Word();
    // Properties and children may come in any order. Each goes into its own vector in stored
    // order, so whether a property came before or after a child is not kept.
    for (;;) {
      SkipSpace();
      if (pos_ >= text_.size()) Fail("'end' is missing for " + node.name);
      if (PeekKeyword("end")) {
        // 3 is the length of "end".
        pos_ += 3;
        return node;
      }
      if (PeekKeyword("object")) {
        node.children.push_back(ParseObject());
        continue;
      }
      DefProperty prop;
      prop.path = Word();
      Expect('=');
      prop.value = ParseValue();
      node.properties.push_back(std::move(prop));
    }
  }

  // Returns the text rather than the value, so AsFloats can later read it straight into a float.
  std::string Number() {
    SkipSpace();
    const size_t start = pos_;
    if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) ++pos_;
    // A sign is taken only right after e or E: "1e-5" is read whole, while "1-5" stops at '-'.
    while (pos_ < text_.size() &&
           (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.' || text_[pos_] == 'e' ||
            text_[pos_] == 'E' || ((text_[pos_] == '-' || text_[pos_] == '+') &&
                                   (text_[pos_ - 1] == 'e' || text_[pos_ - 1] == 'E'))))
      ++pos_;
    const std::string s(text_.substr(start, pos_ - start));
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    // strtod must consume the whole span: "1.2.3" or "e5" is scanned but fails here.
    if (s.empty() || end != s.c_str() + s.size()) Fail("a number was expected");
    return s;
  }

  DefValue ParseValue() {
    SkipSpace();
    if (pos_ >= text_.size()) Fail("a value was expected");
    DefValue v;
    const char c = text_[pos_];
    // A string may not cross a line, and a doubled quote gives one quote: 'it''s' reads as it's.
    if (c == '\'') {
      v.kind = DefValue::Kind::String;
      ++pos_;
      for (;;) {
        if (pos_ >= text_.size() || text_[pos_] == '\n') Fail("unterminated string");
        if (text_[pos_] == '\'') {
          if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
            v.text += '\'';
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        v.text += text_[pos_++];
      }
    } else if (c == '[') {
      v.kind = DefValue::Kind::Set;
      ++pos_;
      SkipSpace();
      if (pos_ < text_.size() && text_[pos_] == ']') {
        ++pos_;
        return v;
      }
      for (;;) {
        v.items.push_back(Word());
        SkipSpace();
        if (pos_ < text_.size() && text_[pos_] == ',') { ++pos_; continue; }
        Expect(']');
        break;
      }
    } else if (c == '(') {
      v.kind = DefValue::Kind::List;
      ++pos_;
      for (;;) {
        v.items.push_back(Number());
        SkipSpace();
        if (pos_ < text_.size() && text_[pos_] == ',') { ++pos_; continue; }
        Expect(')');
        break;
      }
    } else if (c == '@') {
      v.kind = DefValue::Kind::Picture;
      // Word skips space, so "@ Name" reads the same as "@Name".
      ++pos_;
      v.text = Word();
    } else if (c == '-' || c == '+' || std::isdigit(static_cast<unsigned char>(c))) {
      v.kind = DefValue::Kind::Number;
      v.text = Number();
    } else {
      // Any other first character starts an identifier, True and False included. A character that
      // cannot start a word fails in Word.
      v.kind = DefValue::Kind::Ident;
      v.text = Word();
    }
    return v;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

double DefValue::AsNumber() const {
  if (kind != Kind::Number) throw DefinitionError("a number was expected, found '" + text + "'");
  // The text already passed the strtod check in Number, so the whole of it converts.
  return std::strtod(text.c_str(), nullptr);
}

// The cast truncates toward zero: 2.9 gives 2, and -2.9 gives -2.
int DefValue::AsInt() const { return static_cast<int>(AsNumber()); }

// The comparison is case-sensitive, so "true" throws.
bool DefValue::AsBool() const {
  if (kind == Kind::Ident && text == "True") return true;
  if (kind == Kind::Ident && text == "False") return false;
  throw DefinitionError("True or False was expected, found '" + text + "'");
}

std::vector<float> DefValue::AsFloats() const {
  if (kind != Kind::List) throw DefinitionError("a list of numbers was expected");
  std::vector<float> out;
  // Each number is read straight into a 32-bit float, as it was stored.
  for (const auto& s : items) out.push_back(std::strtof(s.c_str(), nullptr));
  return out;
}

// The kind is not checked. The parser fills items only for sets and lists, so any other kind gives
// false.
bool DefValue::HasMember(std::string_view m) const {
  for (const auto& s : items)
    if (s == m) return true;
  return false;
}

const DefValue* DefNode::Find(std::string_view path) const {
  const DefValue* found = nullptr;
  // All properties are scanned and the last match is kept, so a path stored twice yields the later
  // value.
  for (const auto& p : properties)
    if (p.path == path) found = &p.value;
  return found;
}

const DefNode* DefNode::FindChild(std::string_view n) const {
  // Only direct children are searched; the first child with that name wins.
  for (const auto& c : children)
    if (c.name == n) return &c;
  return nullptr;
}

DefNode ParseDefinition(std::string_view text) { return Parser(text).ParseRoot(); }

}  // namespace scene
