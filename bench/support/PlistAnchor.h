// The anchors' property-list writer: libxml2's xmlTextWriter into memory,
// the document and its "plist" element (version 1.0) around one top
// container whose content the caller writes.
#pragma once

#include <libxml/xmlwriter.h>

// The text in a new buffer the caller frees (xmlBufferFree). Indented by
// tabs unless bIndent is false.
template <class Fill>
xmlBufferPtr WritePlistAnchor(const char* pszTop, bool bIndent, Fill fill) {
    xmlBufferPtr pBuffer = xmlBufferCreate();
    xmlTextWriterPtr pWriter = xmlNewTextWriterMemory(pBuffer, 0);
    if (bIndent) {
        xmlTextWriterSetIndent(pWriter, 1);
        xmlTextWriterSetIndentString(pWriter, BAD_CAST "\t");
    }
    xmlTextWriterStartDocument(pWriter, nullptr, "UTF-8", nullptr);
    xmlTextWriterStartElement(pWriter, BAD_CAST "plist");
    xmlTextWriterWriteAttribute(pWriter, BAD_CAST "version", BAD_CAST "1.0");
    xmlTextWriterStartElement(pWriter, BAD_CAST pszTop);
    fill(pWriter);
    xmlTextWriterEndDocument(pWriter);
    xmlFreeTextWriter(pWriter);
    return pBuffer;
}
