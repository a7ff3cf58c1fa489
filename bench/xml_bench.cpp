// XML reading speed (bytes per second of text) on a generated 5 MB
// reference-page-like document: the XML tree's reader beside Expat alone
// (the same parse with callbacks that build nothing) in the same run.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <string>

#include "tessel/object/object.h"
#include "tessel/runtime/xmltree.h"

namespace {

const std::string &documentText() {
    static const std::string text = [] {
        std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<reference>\n";
        for (int i = 0; s.size() < (5u << 20); ++i) {
            std::string n = std::to_string(i);
            s += "\t<object name=\"obj" + n + "\" category=\"Control, Timing\" id=\"" + n +
                 "\">\n\t\t<digest>Output a bang &amp; more at intervals " + n +
                 "</digest>\n\t\t<description>Sends &quot;bang&quot; messages\n\t\t\tat a steady rate.</description>\n"
                 "\t\t<methodlist><method name=\"int\"><arglist><arg name=\"on\" type=\"int\" optional=\"0\"/>"
                 "</arglist></method><method name=\"stop\"/></methodlist>\n"
                 "\t\t<!-- generated entry -->\n\t\t<![CDATA[ raw <text> ]]>\n\t</object>\n";
        }
        s += "</reference>\n";
        return s;
    }();
    return text;
}

void XmlTreeRead(benchmark::State &state) {
    const std::string &text = documentText();
    for (auto _ : state) {
        t_xmltree_document *doc = xmltree_document_new();
        if (xmltree_document_readbuffer(doc, text.data(), t_atom_long(text.size())) != 0) state.SkipWithError("parse");
        object_free(doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(XmlTreeRead)->Unit(benchmark::kMillisecond);

// The same read with the document's free left out of the timing, to tell
// building the tree from tearing it down.
void XmlTreeReadWithoutFree(benchmark::State &state) {
    const std::string &text = documentText();
    for (auto _ : state) {
        t_xmltree_document *doc = xmltree_document_new();
        if (xmltree_document_readbuffer(doc, text.data(), t_atom_long(text.size())) != 0) state.SkipWithError("parse");
        state.PauseTiming();
        object_free(doc);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(XmlTreeReadWithoutFree)->Unit(benchmark::kMillisecond);

// Expat with the handlers the tree registers, doing nothing in them.
void XMLCALL noStart(void *, const XML_Char *, const XML_Char **) {}
void XMLCALL noEnd(void *, const XML_Char *) {}
void XMLCALL noText(void *, const XML_Char *, int) {}
void XMLCALL noComment(void *, const XML_Char *) {}
void XMLCALL noCdata(void *) {}

void ExpatAlone(benchmark::State &state) {
    const std::string &text = documentText();
    for (auto _ : state) {
        XML_Parser p = XML_ParserCreate(nullptr);
        XML_SetElementHandler(p, noStart, noEnd);
        XML_SetCharacterDataHandler(p, noText);
        XML_SetDefaultHandler(p, noText);
        XML_SetCommentHandler(p, noComment);
        XML_SetCdataSectionHandler(p, noCdata, noCdata);
        if (XML_Parse(p, text.data(), int(text.size()), 1) != XML_STATUS_OK) state.SkipWithError("parse");
        XML_ParserFree(p);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(ExpatAlone)->Unit(benchmark::kMillisecond);

} // namespace

