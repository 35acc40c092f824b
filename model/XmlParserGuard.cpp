/*
 * Pairs libxml2 parser initialisation with its cleanup across the guard's lifetime.
 */
#include "model/XmlParserGuard.h"

#include <libxml/parser.h>

XmlParserGuard::XmlParserGuard() {
    xmlInitParser();
}

XmlParserGuard::~XmlParserGuard() {
    xmlCleanupParser();
}
