// A data view of 100,000 rows on its table component, scrolled a page at a
// time from the top to the bottom with each page painted into an image,
// against the same pages' rows (their stripes and their three texts)
// painted straight through the toolkit's Graphics in the same run. The
// time is per page; the ratio is what the table costs: the list box and its
// row components, the header's columns, and the client asked for every
// cell's text through the data view protocol.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dataview/model/dataview_internal.h"
#include "dataview/ui/dataview_component.h"
#include "graphics/toolkit.h"
#include "kernel/toolkit_text.h"
#include "tessel/dataview/jdataview.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

constexpr int kRows = 100000;
constexpr int kWidth = 600, kHeight = 420;
constexpr int kColumnWidth = 190; // the three fit beside the scroll bar
const char *const kColumnNames[] = {"name", "number", "kind"};

// Each row's three texts.
const std::vector<std::string> &cellTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> v(size_t(kRows + 1) * 3);
        const char *const kinds[] = {"audio", "control", "signal", "message"};
        for (int i = 1; i <= kRows; ++i) {
            char text[48];
            std::snprintf(text, sizeof text, "parameter %d of the bank", i);
            v[size_t(i) * 3] = text;
            std::snprintf(text, sizeof text, "%.3f", i * 0.125);
            v[size_t(i) * 3 + 1] = text;
            v[size_t(i) * 3 + 2] = kinds[i % 4];
        }
        return v;
    }();
    return texts;
}

int columnIndex(t_symbol *name) {
    for (int c = 0; c < 3; ++c)
        if (name == gensym(kColumnNames[c])) return c;
    return 0;
}

struct PaintClient {
    t_object ob;
};

void *paintGetCellText(PaintClient *, t_symbol *column, t_rowref row, char *text, t_atom_long size) {
    const std::string &t = cellTexts()[size_t(reinterpret_cast<intptr_t>(row)) * 3 + size_t(columnIndex(column))];
    const size_t n = std::min(t.size(), size_t(size) - 1);
    std::memcpy(text, t.data(), n);
    text[n] = 0;
    return nullptr;
}

PaintClient *newPaintClient() {
    static t_class *c = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        c = class_new("dataviewpaintbenchclient", nullptr, nullptr, int32_t(sizeof(PaintClient)), nullptr, 0);
        class_addmethod(c, reinterpret_cast<method>(paintGetCellText), "getcelltext", ATOMTYPE_CANT, 0);
    });
    return static_cast<PaintClient *>(object_alloc(c));
}

// A data view of the rows on its table at the page's size, built and laid
// out outside the timing; both runs page through what it shows.
struct Table {
    Table() {
        cellTexts();
        client = newPaintClient();
        dv = jdataview_new();
        jdataview_setclient(dv, &client->ob);
        // The stripes both runs paint.
        t_jrgba white{1, 1, 1, 1}, grey{0.93, 0.93, 0.93, 1};
        jdataview_setrowcolor1(dv, &white);
        jdataview_setrowcolor2(dv, &grey);
        for (const char *name : kColumnNames)
            jcolumn_setwidth(jdataview_addcolumn(dv, gensym(name), nullptr), kColumnWidth);
        for (intptr_t i = 1; i <= kRows; ++i) jdataview_addrow(dv, reinterpret_cast<t_rowref>(i));
        table = std::make_unique<tessel::dataview::DataViewComponent>(dv);
        table->buildTable(nullptr, nullptr);
        tessel::dataview::addTable(dv, table.get());
        table->setSize(kWidth, kHeight);
        // The header takes its columns from notices through the message loop.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        table->listBox()->updateContent();
        viewport = table->listBox()->getViewport();
        rowHeight = table->listBox()->getRowHeight();
        pageHeight = viewport->getViewHeight();
        headerHeight = table->listBox()->getHeader().getHeight();
        pages = (kRows * rowHeight + pageHeight - 1) / pageHeight;
    }
    ~Table() {
        tessel::dataview::removeTable(dv, table.get());
        table.reset();
        object_free(dv);
        object_free(client);
    }
    PaintClient *client = nullptr;
    t_jdataview *dv = nullptr;
    std::unique_ptr<tessel::dataview::DataViewComponent> table;
    juce::Viewport *viewport = nullptr;
    int rowHeight = 0, pageHeight = 0, headerHeight = 0, pages = 0;
};

// The time per page, from a run that pages through the whole table.
void countPages(benchmark::State &state, const Table &t) {
    state.counters["page"] = benchmark::Counter(double(t.pages), benchmark::Counter::kIsIterationInvariantRate |
                                                                     benchmark::Counter::kInvert);
    state.counters["pages"] = t.pages;
}

void BM_DataViewScrollPaintPages(benchmark::State &state) {
    Table t;
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    for (auto _ : state) {
        for (int page = 0; page < t.pages; ++page) {
            t.viewport->setViewPosition(0, page * t.pageHeight);
            juce::Graphics g(image);
            t.table->paintEntireComponent(g, true);
            benchmark::DoNotOptimize(image.getPixelAt(20, kHeight / 2));
        }
    }
    countPages(state, t);
}
BENCHMARK(BM_DataViewScrollPaintPages)->Unit(benchmark::kMillisecond);

// The same pages straight on a Graphics: a header strip, then each row's
// stripe and its three texts at the table's row height, font and column
// widths.
void BM_ToolkitPaintSamePages(benchmark::State &state) {
    Table t;
    const std::vector<std::string> &texts = cellTexts();
    const juce::Font font = t.table->cellFont();
    const juce::Colour stripes[] = {tessel::graphics::toolkitColour(t.dv->rowcolor1),
                                    tessel::graphics::toolkitColour(t.dv->rowcolor2)};
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    for (auto _ : state) {
        for (int page = 0; page < t.pages; ++page) {
            const int top = page * t.pageHeight;
            juce::Graphics g(image);
            g.setColour(juce::Colours::lightgrey);
            g.fillRect(0, 0, kWidth, t.headerHeight);
            g.reduceClipRegion(0, t.headerHeight, kWidth, t.pageHeight);
            for (int row = top / t.rowHeight; row * t.rowHeight < top + t.pageHeight; ++row) {
                const int y = t.headerHeight + row * t.rowHeight - top;
                g.setColour(stripes[row & 1]);
                g.fillRect(0, y, kWidth, t.rowHeight);
                if (row >= kRows) continue;
                g.setColour(juce::Colours::black);
                g.setFont(font);
                for (int c = 0; c < 3; ++c)
                    g.drawText(tessel::kernel::toolkitText(texts[size_t(row + 1) * 3 + size_t(c)].c_str()),
                               c * kColumnWidth + 4, y, kColumnWidth - 4, t.rowHeight,
                               juce::Justification::centredLeft, true);
            }
            benchmark::DoNotOptimize(image.getPixelAt(20, kHeight / 2));
        }
    }
    countPages(state, t);
}
BENCHMARK(BM_ToolkitPaintSamePages)->Unit(benchmark::kMillisecond);

} // namespace
