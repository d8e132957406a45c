/*
 * Parses a manifest in one pass inside the constructor, alternating between a run of text and one
 * markup construct. Every start tag adds an element to elements_, a flat list in document order.
 * open_ and openNames_ form a stack of the elements not yet closed: open_ decides which element
 * receives text, and openNames_ checks that end tags match. Processing instructions, comments and
 * other <! markup are skipped. CDATA content is added as text. Find filters the finished list by
 * local name.
 */
#include "ManifestXml.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace resource_check {

namespace {

// A byte order mark is skipped, and only at the very start of the document.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Any character except whitespace, =, <, >, / and quotes counts as part of a name.
bool IsNameChar(char c) { return !IsSpace(c) && c != '=' && c != '>' && c != '/' && c != '<' && c != '"' && c != '\''; }

// Drops everything up to the first colon, so "asmv3:dpiAware" becomes "dpiAware".
std::string LocalName(const std::string& qualified) {
    const auto colon = qualified.find(':');
    return colon == std::string::npos ? qualified : qualified.substr(colon + 1);
}

// The five predefined entities; a manifest needs no others.
std::string DecodeEntities(std::string_view raw) {
    static constexpr std::array<std::pair<std::string_view, char>, 5> kEntities{
        {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}}};
    std::string text;
    // Scans left to right and never rescans decoded output: "&amp;lt;" becomes "&lt;". Anything
    // that is not one of the five entities is copied unchanged.
    for (std::size_t i = 0; i < raw.size();) {
        bool decoded = false;
        for (const auto& [entity, character] : kEntities) {
            if (raw.substr(i, entity.size()) == entity) {
                text.push_back(character);
                i += entity.size();
                decoded = true;
                break;
            }
        }
        if (!decoded) text.push_back(raw[i++]);
    }
    return text;
}

}  // namespace

ManifestXml::ManifestXml(std::string document) : document_(std::move(document)) {
    if (Rest().starts_with(kUtf8Bom)) position_ = kUtf8Bom.size();
    while (position_ < document_.size()) {
        // The text runs up to the next '<', or to the end of the document when there is none.
        const auto markup = document_.find('<', position_);
        const auto textEnd = markup == std::string::npos ? document_.size() : markup;
        AppendText(document_.substr(position_, textEnd - position_));
        position_ = textEnd;
        if (position_ < document_.size()) ParseMarkup();
    }
    // Reaching the end with an element still open is an error, and the innermost unclosed name is
    // reported.
    if (!openNames_.empty()) throw std::runtime_error("element <" + openNames_.back() + "> is never closed");
}

void ManifestXml::ParseMarkup() {
    const auto rest = Rest();
    if (rest.starts_with("<?")) {
        SkipPast("?>");
    } else if (rest.starts_with("<!--")) {
        SkipPast("-->");
    } else if (rest.starts_with("<![CDATA[")) {
        // 9 is the length of "<![CDATA[". After SkipPast, position_ sits just past "]]>", so
        // subtracting 3 gives the end of the content.
        const auto start = position_ + 9;
        SkipPast("]]>");
        AppendText(document_.substr(start, position_ - 3 - start));
    } else if (rest.starts_with("<!")) {
        SkipPast(">");
    } else if (rest.starts_with("</")) {
        ParseEndTag();
    } else {
        ParseStartTag();
    }
}

// The element is recorded before it is known whether it closes itself. A self-closing element is
// never pushed on the open stack, so it never receives text.
void ManifestXml::ParseStartTag() {
    ++position_;
    const std::string name = ParseName();
    XmlElement element;
    element.localName = LocalName(name);
    ParseAttributes(element);
    elements_.push_back(std::move(element));
    if (Rest().starts_with("/>")) {
        position_ += 2;
        return;
    }
    // ParseAttributes returns only at '>' or at "/>", and "/>" was handled above, so this steps
    // over '>'.
    ++position_;  // '>'
    // Keeps an index rather than a pointer, because elements_ reallocates as it grows.
    open_.push_back(elements_.size() - 1);
    openNames_.push_back(name);
}

void ManifestXml::ParseEndTag() {
    position_ += 2;
    const std::string name = ParseName();
    SkipSpaces();
    if (position_ >= document_.size() || document_[position_] != '>') throw std::runtime_error("bad end tag </" + name);
    ++position_;
    // Matches the full name, prefix included, against the innermost open element, so <a:x> closed
    // by </x> is rejected.
    if (openNames_.empty() || openNames_.back() != name) throw std::runtime_error("unexpected end tag </" + name + ">");
    open_.pop_back();
    openNames_.pop_back();
}

void ManifestXml::ParseAttributes(XmlElement& element) {
    // Each pass reads one quoted attribute. Running out of input before '>' or "/>" falls through
    // to the throw below.
    for (SkipSpaces(); position_ < document_.size(); SkipSpaces()) {
        const char c = document_[position_];
        if (c == '>' || Rest().starts_with("/>")) return;
        const std::string name = ParseName();
        SkipSpaces();
        if (position_ >= document_.size() || document_[position_] != '=') {
            throw std::runtime_error("attribute " + name + " has no value");
        }
        ++position_;
        SkipSpaces();
        const char quote = position_ < document_.size() ? document_[position_] : '\0';
        if (quote != '"' && quote != '\'') throw std::runtime_error("attribute " + name + " is not quoted");
        const auto end = document_.find(quote, position_ + 1);
        if (end == std::string::npos) throw std::runtime_error("attribute " + name + " is not closed");
        // Keys by local name, so prefixed names such as xmlns:asmv3 are stored as "asmv3", and a
        // later duplicate overwrites an earlier one.
        element.attributes[LocalName(name)] = DecodeEntities(document_.substr(position_ + 1, end - position_ - 1));
        position_ = end + 1;
    }
    throw std::runtime_error("tag <" + element.localName + " is not closed");
}

void ManifestXml::SkipPast(std::string_view terminator) {
    const auto end = document_.find(terminator, position_);
    if (end == std::string::npos) throw std::runtime_error("markup without " + std::string(terminator));
    position_ = end + terminator.size();
}

void ManifestXml::SkipSpaces() {
    while (position_ < document_.size() && IsSpace(document_[position_])) ++position_;
}

std::string ManifestXml::ParseName() {
    const auto start = position_;
    while (position_ < document_.size() && IsNameChar(document_[position_])) ++position_;
    // An empty name, as in "<>" or "< a", is an error, and its byte offset is reported.
    if (position_ == start) throw std::runtime_error("markup without a name at byte " + std::to_string(start));
    return std::string(document_.substr(start, position_ - start));
}

void ManifestXml::AppendText(std::string_view raw) {
    // Text outside every element, such as whitespace between the prolog and the root, is dropped.
    if (!open_.empty()) elements_[open_.back()].text += DecodeEntities(raw);
}

// Returns copies, in document order. The result is empty when no element has the name.
std::vector<XmlElement> ManifestXml::Find(std::string_view localName) const {
    std::vector<XmlElement> found;
    for (const auto& element : elements_) {
        if (element.localName == localName) found.push_back(element);
    }
    return found;
}

}  // namespace resource_check
