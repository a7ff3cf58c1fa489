// Token readers of the JavaScript and Lua code editors, with the keyword
// tables, the run-time function lists that syntax_addtoken grows and the
// colour table every code tokeniser shares.
#include "kernel/toolkit_text.h"
#include "runtime/code_tokenisers.h"

#include <array>
#include <mutex>

#include "kernel/char_class.h"
#include "tessel/kernel/symbol.h"
#include "tessel/runtime/syntax.h"

namespace tessel::runtime {

namespace {

using Iterator = juce::CodeDocument::Iterator;

// ARGB values indexed by TokenType, so the order must follow that enum. Slot 4 and slot 5 hold the
// same colour, which makes integers and floats look alike. The table has one entry more than the
// name tables below: slot 12 is for tokenNamedConstant, which neither tokeniser here returns.
constexpr std::array<juce::uint32, 13> kColours = {
    0xffcc0000, 0xff0c7f3d, 0xffbe230d, 0xff000000, 0xff1b39f5, 0xff1b39f5, 0xff9a32d2,
    0xff000000, 0xff000000, 0xff000000, 0xff00009c, 0xfff2059f, 0xff006dff,
};

// A name's position is its TokenType value, and schemeOf pairs it with the colour of the same
// index. The names must also stay distinct: ColourScheme::set replaces an entry whose name it
// already holds, which would shift the later types out of step.
const char *const kJsTypes[] = {"Error",           "Comment",          "C++ keyword",    "Identifier",
                                "Integer literal", "Float literal",    "String literal", "Operator",
                                "Bracket",         "Punctuation",      "JS Core Function",
                                "Tessel JS Object Function"};
const char *const kLuaTypes[] = {"Error",           "Comment",           "Lua keyword",    "Identifier",
                                 "Integer literal", "Float literal",     "String literal", "Operator",
                                 "Bracket",         "Punctuation",       "Lua Core Function",
                                 "Lua User Function"};

const juce::StringArray &jsKeywords() {
    static const juce::StringArray words{
        "if", "do", "or", "in", "for", "int", "new", "try", "xor", "and", "var", "not", "void", "this", "true",
        "with", "else", "null", "enum", "case", "goto", "while", "bitor", "break", "catch", "class", "compl",
        "const", "false", "throw", "final", "or_eq", "return", "typeof", "and_eq", "bitand", "delete", "double",
        "extern", "friend", "inline", "not_eq", "public", "sizeof", "static", "switch", "xor_eq", "continue",
        "default", "instanceof", "private", "protected", "function", "volatile"};
    return words;
}

const juce::StringArray &luaKeywords() {
    static const juce::StringArray words{"if",   "do",    "or",    "in",     "for",    "and",    "not",
                                         "end",  "nil",   "else",  "true",   "then",   "while",  "break",
                                         "false", "local", "until", "return", "repeat", "elseif", "function"};
    return words;
}

// The run-time lists: core and object/user functions per language.
struct FunctionLists {
    // Guards both arrays. The readers take it for a lookup and syntax_addtoken takes it to add a
    // word, so the two may run on different threads.
    std::mutex lock;
    // Indexed by SyntaxLanguage: 0 JavaScript, 1 Lua, 2 Expression. A new language needs a larger
    // bound here.
    juce::StringArray core[3], user[3];
};

// Built on the first call, which C++ makes thread-safe, so a word can be added before any editor
// has asked for one.
FunctionLists &lists() {
    static FunctionLists l;
    return l;
}

using tessel::kernel::isDigit;
using tessel::kernel::isHexDigit;
bool isOctalDigit(juce::juce_wchar c) { return c >= '0' && c <= '7'; }

// The integer suffix and the rule that no letter or digit follows.
bool integerEnd(Iterator &t) {
    // At most one suffix letter is taken: "12u" ends well, while "12ul" fails because the "l"
    // still counts as a word character.
    juce::juce_wchar c = t.peekNextChar();
    if (c == 'l' || c == 'L' || c == 'u' || c == 'U') t.skip();
    return !isWordChar(t.peekNextChar());
}

// Succeeds only when something sets the number apart from an integer. "42" is refused and left to
// readDecimal, while "42.", ".5", "4e2" and "42f" are accepted. It may stop midway on failure,
// since readNumber hands it a copy of the iterator.
bool readFloat(Iterator &t) {
    int digits = 0;
    bool point = false, exponent = false, suffix = false;
    while (isDigit(t.peekNextChar())) t.skip(), ++digits;
    if (t.peekNextChar() == '.') {
        t.skip();
        point = true;
        while (isDigit(t.peekNextChar())) t.skip(), ++digits;
    }
    // A lone point, or a point before a name as in "a.b", is not a number.
    if (digits == 0) return false;
    juce::juce_wchar c = t.peekNextChar();
    if (c == 'e' || c == 'E') {
        t.skip();
        c = t.peekNextChar();
        if (c == '+' || c == '-') t.skip();
        int expDigits = 0;
        while (isDigit(t.peekNextChar())) t.skip(), ++expDigits;
        // An exponent without digits refuses the whole float: "1e+" does not fall back to a float
        // "1".
        if (expDigits == 0) return false;
        exponent = true;
    }
    c = t.peekNextChar();
    if (c == 'f' || c == 'F') {
        t.skip();
        suffix = true;
    }
    return point || exponent || suffix;
}

bool readHex(Iterator &t) {
    if (t.nextChar() != '0') return false;
    juce::juce_wchar x = t.nextChar();
    if (x != 'x' && x != 'X') return false;
    int digits = 0;
    while (isHexDigit(t.peekNextChar())) t.skip(), ++digits;
    return digits > 0 && integerEnd(t);
}

// The leading zero does not count as a digit, so plain "0" fails here and readDecimal takes it.
// "089" also ends up there, because 8 is no octal digit.
bool readOctal(Iterator &t) {
    if (t.nextChar() != '0') return false;
    int digits = 0;
    while (isOctalDigit(t.peekNextChar())) t.skip(), ++digits;
    return digits > 0 && integerEnd(t);
}

bool readDecimal(Iterator &t) {
    int digits = 0;
    while (isDigit(t.peekNextChar())) t.skip(), ++digits;
    return digits > 0 && integerEnd(t);
}

// Keywords win over the function lists, and the comparison is case-sensitive. Words of one
// character or of more than 16 skip the lookups, so a longer name in a function list is still
// coloured as an identifier.
int classifyWord(const juce::String &word, const juce::StringArray &keywords, SyntaxLanguage language) {
    if (word.length() < 2 || word.length() > 16) return tokenIdentifier;
    if (keywords.contains(word, false)) return tokenKeyword;
    int f = syntaxFunctionType(language, word);
    return f >= 0 ? f : tokenIdentifier;
}

int readWord(Iterator &source, const juce::StringArray &keywords, SyntaxLanguage language) {
    juce::String word;
    // Only the first 17 characters can decide: longer words are identifiers.
    while (isWordChar(source.peekNextChar())) {
        juce::juce_wchar c = source.nextChar();
        // Stops growing at 17 characters, just enough for classifyWord to see that the word is too
        // long. The loop still consumes the rest, so the word stays one token.
        if (word.length() <= 16) word += juce::String::charToString(c);
    }
    return classifyWord(word, keywords, language);
}

// Lua's long brackets: at "[" with the level's "="s after it; reads up to the
// closing "]", as many "=", "]". False when no second "[" opens it.
bool readLongBracket(Iterator &source) {
    Iterator t(source);
    t.skip(); // [
    int level = 0;
    while (t.peekNextChar() == '=') t.skip(), ++level;
    if (t.peekNextChar() != '[') return false;
    t.skip();
    while (!t.isEOF()) {
        if (t.nextChar() != ']') continue;
        // The closer is tested on a copy. On a mismatch the scan resumes right after this "]", so
        // the next "]" can itself start the closer: at level 1, "]]=]" is closed by its second
        // bracket.
        Iterator close(t);
        int n = 0;
        while (close.peekNextChar() == '=' && n < level) close.skip(), ++n;
        if (n == level && close.peekNextChar() == ']') {
            close.skip();
            t = close;
            break;
        }
    }
    // Also reached when the text ends before a closer is found, so an unfinished long bracket runs
    // to the end of the document and still counts as read.
    source = t;
    return true;
}

// The array reference fixes the length at 12, so a name table of another size does not compile.
juce::CodeEditorComponent::ColourScheme schemeOf(const char *const (&names)[12]) {
    juce::CodeEditorComponent::ColourScheme scheme;
    for (int i = 0; i < 12; ++i) scheme.set(names[i], juce::Colour(syntaxColour(i)));
    return scheme;
}

} // namespace

bool isWordStart(juce::juce_wchar c) { return juce::CharacterFunctions::isLetter(c) || c == '_' || c == '@'; }
bool isWordChar(juce::juce_wchar c) { return isWordStart(c) || juce::CharacterFunctions::isDigit(c); }

// The number at the iterator, which moves past it; -1 (unmoved) for none.
int readNumber(Iterator &source) {
    struct Form {
        bool (*read)(Iterator &);
        int type;
    };
    // The float form must come before the decimal one, otherwise "3.5" would be read as the
    // integer 3 with ".5" left over.
    static const Form forms[] = {
        {readFloat, tokenFloat}, {readHex, tokenInteger}, {readOctal, tokenInteger}, {readDecimal, tokenInteger}};
    for (const Form &f : forms) {
        // Each form works on a fresh copy, and the source moves only on success. That is what lets
        // callers try a number first and then handle the same character in another way.
        Iterator t(source);
        if (f.read(t)) {
            source = t;
            return f.type;
        }
    }
    return -1;
}

// A sign, or a point, directly followed by a number: one token with it.
int readNumberAfter(Iterator &source) {
    Iterator t(source);
    t.skip();
    int type = readNumber(t);
    if (type >= 0) source = t;
    return type;
}

int readString(Iterator &source) {
    juce::juce_wchar quote = source.nextChar();
    // A line break does not end the string; an unclosed quote colours everything up to the end of
    // the document.
    while (!source.isEOF()) {
        juce::juce_wchar c = source.nextChar();
        if (c == quote) break;
        if (c == '\\') source.skip();
    }
    return tokenString;
}

int errorChar(Iterator &source) {
    // Consuming the character is what moves the tokeniser past input it cannot place.
    source.skip();
    return tokenError;
}

int readSlash(Iterator &source) {
    source.skip();
    juce::juce_wchar next = source.peekNextChar();
    if (next == '=') {
        source.skip();
        return tokenOperator;
    }
    if (next == '/') {
        source.skipToEndOfLine();
        return tokenComment;
    }
    if (next == '*') {
        source.skip();
        bool star = false;
        while (!source.isEOF()) {
            juce::juce_wchar d = source.nextChar();
            if (star && d == '/') break;
            star = d == '*';
        }
        return tokenComment;
    }
    return tokenOperator;
}

juce::uint32 syntaxColour(int tokenType) {
    // The sign is tested before the conversion to size_t; a negative type such as -1 gets opaque
    // black as well.
    return tokenType >= 0 && size_t(tokenType) < kColours.size() ? kColours[size_t(tokenType)] : 0xff000000;
}

// The core list is searched first, so a word present in both lists is a core function.
int syntaxFunctionType(SyntaxLanguage language, const juce::String &word) {
    FunctionLists &l = lists();
    std::lock_guard<std::mutex> hold(l.lock);
    auto i = size_t(language);
    if (l.core[i].contains(word, false)) return tokenCoreFunction;
    if (l.user[i].contains(word, false)) return tokenUserFunction;
    return -1;
}

// For ">>=" with doubled '>', the first skip takes ">", the second its twin and the third "=".
// Three in a row, ">>>", give two tokens: ">>" and ">".
int readDoubledOperator(Iterator &source, juce::juce_wchar doubled) {
    source.skip();
    if (source.peekNextChar() == '=') source.skip();
    else if (source.peekNextChar() == doubled) {
        source.skip();
        if (source.peekNextChar() == '=') source.skip();
    }
    return tokenOperator;
}

int readCFamilyToken(Iterator &source) {
    const juce::juce_wchar c = source.peekNextChar();
    switch (c) {
    case 0: return errorChar(source);
    case '!':
    case '%':
    case '*':
    case '=':
        source.skip();
        if (source.peekNextChar() == '=') source.skip();
        return tokenOperator;
    case '?':
    case '~': source.skip(); return tokenOperator;
    case '&':
    case '^':
    case '|': return readDoubledOperator(source, c);
    case '+':
        source.skip();
        if (source.peekNextChar() == '+' || source.peekNextChar() == '=') source.skip();
        return tokenOperator;
    case '-': {
        // The number is tried before the operators, so "-5" is one integer token, also in "x-5".
        // On failure the source has not moved and the minus is still there to skip.
        const int type = readNumberAfter(source);
        if (type >= 0) return type;
        source.skip();
        if (source.peekNextChar() == '-' || source.peekNextChar() == '=') source.skip();
        return tokenOperator;
    }
    case '.': {
        // The point is still unread here because readFloat accepts a leading one: ".5" is a float,
        // and the point of "a.b" is punctuation.
        const int type = readNumber(source);
        if (type >= 0) return type;
        source.skip();
        return tokenPunctuation;
    }
    case ',':
    case ':':
    case ';': source.skip(); return tokenPunctuation;
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}': source.skip(); return tokenBracket;
    case '"':
    case '\'': return readString(source);
    case '/': return readSlash(source);
    default: break;
    }
    if (isDigit(c)) {
        const int type = readNumber(source);
        // Only one digit becomes the error; reading resumes at the next. "12ab" gives an error for
        // "1", another for "2", then the word "ab".
        return type >= 0 ? type : errorChar(source);
    }
    return -1;
}

int JSCodeTokeniser::readNextToken(Iterator &source) {
    source.skipWhitespace();
    const juce::juce_wchar c = source.peekNextChar();
    // Must precede readCFamilyToken, which answers -1 for these two characters; they would then
    // end as errors.
    if (c == '<' || c == '>') return readDoubledOperator(source, c);
    const int type = readCFamilyToken(source);
    if (type >= 0) return type;
    return isWordStart(c) ? readWord(source, jsKeywords(), SyntaxLanguage::JavaScript) : errorChar(source);
}

// Does not go through readCFamilyToken because Lua spells too much differently: "--" starts a
// comment, "/" is a plain operator and "[[" opens a string.
int LuaCodeTokeniser::readNextToken(Iterator &source) {
    source.skipWhitespace();
    juce::juce_wchar c = source.peekNextChar();
    switch (c) {
    case 0: return errorChar(source);
    case '"':
    case '\'': return readString(source);
    case '(':
    case ')':
    case ']':
    case '{':
    case '}': source.skip(); return tokenBracket;
    case '[': {
        Iterator t(source);
        t.skip();
        juce::juce_wchar next = t.peekNextChar();
        // "[[" and "[=" can only begin a long string. If no second "[" follows the "=" signs, just
        // the first "[" is consumed, as an error.
        if (next == '[' || next == '=') return readLongBracket(source) ? tokenString : errorChar(source);
        source.skip();
        return tokenBracket;
    }
    case '-': {
        int type = readNumberAfter(source);
        if (type >= 0) return type;
        source.skip();
        if (source.peekNextChar() != '-') return tokenOperator;
        source.skip();
        // After "--", a long bracket makes a block comment that may span lines. A failed attempt
        // leaves the source at "[", and the comment then runs to the end of the line.
        if (source.peekNextChar() == '[' && readLongBracket(source)) return tokenComment;
        source.skipToEndOfLine();
        return tokenComment;
    }
    case '.': {
        int type = readNumber(source);
        if (type >= 0) return type;
        source.skip();
        // One point is punctuation, two are the concatenation operator and three are punctuation
        // again.
        if (source.peekNextChar() != '.') return tokenPunctuation;
        source.skip();
        if (source.peekNextChar() != '.') return tokenOperator;
        source.skip();
        return tokenPunctuation;
    }
    case ',':
    case ':':
    case ';': source.skip(); return tokenPunctuation;
    case '<':
    case '=':
    case '>':
        source.skip();
        if (source.peekNextChar() == '=') source.skip();
        return tokenOperator;
    case '#':
    case '%':
    case '*':
    case '+':
    case '/':
    case '^': source.skip(); return tokenOperator;
    case '~':
        source.skip();
        // The "~" is already consumed here, so the error is returned directly; errorChar would
        // swallow the following character too.
        if (source.peekNextChar() != '=') return tokenError;
        source.skip();
        return tokenOperator;
    default: break;
    }
    if (isDigit(c)) {
        int type = readNumber(source);
        return type >= 0 ? type : errorChar(source);
    }
    if (isWordStart(c)) return readWord(source, luaKeywords(), SyntaxLanguage::Lua);
    return errorChar(source);
}

juce::CodeEditorComponent::ColourScheme JSCodeTokeniser::getDefaultColourScheme() { return schemeOf(kJsTypes); }
juce::CodeEditorComponent::ColourScheme LuaCodeTokeniser::getDefaultColourScheme() { return schemeOf(kLuaTypes); }
juce::StringArray JSCodeTokeniser::getTokenTypes() { return juce::StringArray(kJsTypes, 12); }
juce::StringArray LuaCodeTokeniser::getTokenTypes() { return juce::StringArray(kLuaTypes, 12); }
juce::Colour JSCodeTokeniser::getDefaultColour(int tokenType) { return juce::Colour(syntaxColour(tokenType)); }
juce::Colour LuaCodeTokeniser::getDefaultColour(int tokenType) { return juce::Colour(syntaxColour(tokenType)); }

} // namespace tessel::runtime

// Adds a word to the lists that syntaxFunctionType searches: a non-zero flag selects the user
// list, zero the core list. A null argument or another suffix does nothing.
void syntax_addtoken(t_symbol *suffix, const char *word, t_atom_long flag) {
    using tessel::runtime::SyntaxLanguage;
    if (!suffix || !word) return;
    // The suffix symbols are made on first use.
    static t_symbol *const js = gensym(".js"), *const expr = gensym(".expr"), *const lua = gensym(".lua");
    SyntaxLanguage language;
    // Comparing pointers is enough, since gensym returns the same symbol for the same name.
    if (suffix == js) language = SyntaxLanguage::JavaScript;
    else if (suffix == expr) language = SyntaxLanguage::Expression;
    else if (suffix == lua) language = SyntaxLanguage::Lua;
    else return;
    auto &l = tessel::runtime::lists();
    std::lock_guard<std::mutex> hold(l.lock);
    juce::StringArray &list = flag ? l.user[size_t(language)] : l.core[size_t(language)];
    // Adding a word again leaves the list unchanged. The check is case-sensitive, as are the
    // lookups.
    list.addIfNotAlreadyThere(tessel::kernel::toolkitText(word));
}
