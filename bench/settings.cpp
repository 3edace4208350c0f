// layers: platform
// The settings store with a large settings file (tens of megabytes, most of it in a group
// the program does not use): the five writes at exit, in one pass and key by key for
// comparison, and the five reads at start-up.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/QtSettingsStore.h"

namespace {

using namespace vantorel;

const platform::SettingTexts kFive = {
    {"Port", " 1"}, {"Timer", " 1000"}, {"Microwire", "0"}, {"Analizis", "True"}, {"Start", "False"}};

// A settings folder in a temporary folder whose Korvane.ini holds the Setup group and
// megabytes of other keys.
class LargeSettings {
public:
    explicit LargeSettings(int megabytes) {
        QDir(dir_.path()).mkpath(QStringLiteral("Korvane"));
        QFile f(dir_.filePath(QStringLiteral("Korvane/Korvane.ini")));
        if (!f.open(QIODevice::WriteOnly)) return;
        f.write("[Setup]\nPort=1\nTimer=1000\nMicrowire=0\nAnalizis=True\nStart=False\n\n[Other]\n");
        const QByteArray filler(40, 'x');
        const qint64 target = qint64{megabytes} * 1024 * 1024;
        for (int i = 0; f.size() < target; ++i) f.write("k" + QByteArray::number(i) + "=" + filler + "\n");
    }
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

void BM_ExitWritesInOnePass(benchmark::State& state) {
    LargeSettings files(static_cast<int>(state.range(0)));
    platform::QtSettingsStore store(files.folder());
    for (auto _ : state) store.SaveSettings("Korvane", "Setup", kFive);
}
BENCHMARK(BM_ExitWritesInOnePass)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExitWritesKeyByKey(benchmark::State& state) {
    LargeSettings files(static_cast<int>(state.range(0)));
    platform::QtSettingsStore store(files.folder());
    for (auto _ : state)
        for (const auto& [key, value] : kFive) store.SaveSetting("Korvane", "Setup", key, value);
}
BENCHMARK(BM_ExitWritesKeyByKey)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StartupReadsFive(benchmark::State& state) {
    LargeSettings files(static_cast<int>(state.range(0)));
    platform::QtSettingsStore store(files.folder());
    for (auto _ : state)
        for (const auto& [key, value] : kFive)
            benchmark::DoNotOptimize(store.GetSetting("Korvane", "Setup", key, value));
}
BENCHMARK(BM_StartupReadsFive)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
