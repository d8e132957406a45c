// Just enough XML for an application manifest: elements with their attributes and direct text.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace resource_check {

struct XmlElement {
    std::string localName;  // without any namespace prefix
    std::map<std::string, std::string> attributes;
    std::string text;  // character data directly inside the element
};

class ManifestXml {
public:
    // Throws on XML it cannot follow (unclosed tags, mismatched end tags, truncated markup).
    explicit ManifestXml(std::string document);

    // Every element with this local name, in document order.
    std::vector<XmlElement> Find(std::string_view localName) const;

private:
    void ParseMarkup();
    void ParseStartTag();
    void ParseEndTag();
    void ParseAttributes(XmlElement& element);
    void SkipPast(std::string_view terminator);
    void SkipSpaces();
    std::string ParseName();
    void AppendText(std::string_view raw);
    std::string_view Rest() const { return std::string_view(document_).substr(position_); }

    std::string document_;
    std::size_t position_ = 0;
    std::vector<XmlElement> elements_;
    std::vector<std::size_t> open_;  // indexes into elements_ of the elements not yet closed
    std::vector<std::string> openNames_;
};

}  // namespace resource_check
