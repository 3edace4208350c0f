// layers: window
// The main window's costs over a long non-stop run: appending a dump entry to a result box
// after ten entries and after a million (the box holds at most a million characters), the
// same on a plain QPlainTextEdit for comparison, and a whole observed run through the
// window with the number of strip repaints it causes.
#include <benchmark/benchmark.h>

#include <deque>
#include <map>
#include <optional>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "platform/AppInfo.h"
#include "platform/PortControl.h"
#include "platform/QtPicture.h"
#include "platform/SettingsStore.h"
#include "platform/Timer.h"
#include "platform/Toolkit.h"
#include "window/MainWindow.h"
#include "window/ResultBox.h"

namespace {

using namespace vantorel;

// --- appending to a result box ------------------------------------------------------------

void BM_ResultBoxAppend(benchmark::State& state) {
    window::ResultBox box;
    box.resize(161, 181);
    box.show();
    const auto before = state.range(0);
    for (std::int64_t i = 0; i < before; ++i) box.append(u"010 ");
    for (auto _ : state) box.append(u"255 ");
    state.counters["chars_kept"] = static_cast<double>(box.length());
    QCoreApplication::processEvents();
}
// A fixed number of iterations, so that the timed appends hardly change the size measured at.
BENCHMARK(BM_ResultBoxAppend)->Arg(10)->Arg(1000)->Arg(100'000)->Arg(1'000'000)->Iterations(20'000);

// A plain text edit with a cursor kept at the end, for comparison: one paragraph, laid out
// again on every append.
void BM_PlainTextEditAppend(benchmark::State& state) {
    QPlainTextEdit edit;
    edit.resize(161, 181);
    edit.show();
    QTextCursor end(edit.document());
    end.movePosition(QTextCursor::End);
    const auto before = state.range(0);
    for (std::int64_t i = 0; i < before; ++i) end.insertText(QStringLiteral("010 "));
    for (auto _ : state) end.insertText(QStringLiteral("255 "));
    QCoreApplication::processEvents();
}
BENCHMARK(BM_PlainTextEditAppend)->Arg(10)->Arg(1000)->Arg(10'000)->Iterations(200)->Unit(benchmark::kMicrosecond);

// --- a whole run through the window -----------------------------------------------------------

class QuietToolkit : public platform::Toolkit {
public:
    int MsgBox(std::string_view, int) override { return bus::kMbResultOk; }
    void DoEvents() override { QCoreApplication::processEvents(); }
    std::string InputBox(std::string_view, std::string_view, std::string_view, bool*) override { return {}; }
    platform::FileDialogResult ShowFileDialog(platform::FileDialogKind, std::string_view,
                                              std::string_view) override {
        return {platform::kErrCancel, {}, {}};
    }
    void Beep() override {}
};

class NoRegistry : public platform::Registry {
public:
    long RegCreateKeyExA(platform::RegRoot, std::string_view, std::uint32_t, platform::RegHandle&) override { return 0; }
    long RegOpenKeyExA(platform::RegRoot, std::string_view, std::uint32_t, platform::RegHandle&) override { return 0; }
    long RegSetValueExA(platform::RegHandle, std::string_view, std::uint32_t,
                        const std::vector<std::uint8_t>&) override {
        return 0;
    }
    long RegCloseKey(platform::RegHandle) override { return 0; }
};

class NoFiles : public platform::FileLookup {
public:
    std::string FindOrdinaryFile(const std::string&) override { return {}; }
};

// One observed run of Sequence 1 (address, three constants, a read) and the event-loop
// pass after it, as a tick of the non-stop timer has it. "repaints" counts the strip's
// change notices per run: coalesced, one per pass however many records were drawn.
void BM_ObservedRunThroughWindow(benchmark::State& state) {
    platform::MemorySettingsStore settings;
    platform::PortControl port([](const std::string& name) -> std::optional<std::string> {
        if (name == "VANTOREL_PORT1") return std::string("testboard");
        return std::string("/nonexistent/ttyX");
    });
    QuietToolkit toolkit;
    platform::ManualTimer timer;
    NoFiles files;
    NoRegistry registry;
    const platform::AppInfo app;
    window::MainWindow w({settings, port, toolkit, timer, files, registry, app, {}});
    w.show();
    w.setCommandText(1, 1, "&hA0");
    w.setCommandText(1, 2, "16");
    w.setCommandText(1, 3, "Potmeter");
    w.setCommandText(1, 4, "Dump1");
    w.PowerG_Click();
    std::int64_t changes = 0;
    QObject::connect(&w.kep1Picture(), &platform::QtPicture::changed, [&changes] { ++changes; });
    QCoreApplication::processEvents();
    changes = 0;
    for (auto _ : state) {
        w.Go1_Click();
        QCoreApplication::processEvents();
    }
    state.counters["repaints_per_run"] =
        benchmark::Counter(static_cast<double>(changes), benchmark::Counter::kAvgIterations);
    state.counters["dump_chars"] = static_cast<double>(w.Dump1->length());
}
BENCHMARK(BM_ObservedRunThroughWindow)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
