// Keeps the XML parser library initialised for as long as it lives.
#pragma once

/// The application holds one for the whole run; model XML documents exist
/// only while it lives.
class XmlParserGuard {
public:
    XmlParserGuard();
    virtual ~XmlParserGuard();

    XmlParserGuard(const XmlParserGuard&) = delete;
    XmlParserGuard& operator=(const XmlParserGuard&) = delete;
};
