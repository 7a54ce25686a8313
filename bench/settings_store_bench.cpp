// A change to a large settings file (a booth's months of uploads): what the UI thread spends
// on a set, batched and written at once, beside a set whose whole write it waits for, as
// every change once cost.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/services/settings/settings_store.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRecords = 20000;

// A settings file of about 2 MB, made once and removed when the benchmark ends.
fs::path largeSettingsFile() {
    static const QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/orvela-settings-bench-XXXXXX"));
    static const fs::path file = [] {
        if (!folder.isValid()) std::abort();
        const fs::path path = fs::path(folder.path().toStdString()) / "settings.json";
        SettingsStore store(path);
        nlohmann::json records = nlohmann::json::object();
        for (int i = 0; i < kRecords; ++i)
            records["/photos/event/IMG_" + std::to_string(10000 + i) + ".jpg"] =
                "1a2b3c4d5e6f7a8b9c0d" + std::to_string(i);
        store.setJsonObject("uploads.done", records);
        if (!store.flush()) std::abort();
        return path;
    }();
    return file;
}

void setCount(SettingsStore& store, SettingsStore::Write when) {
    static qint64 count = 0;
    store.setInt("count", ++count, when);
}

void BM_SetBatched(benchmark::State& state) {
    SettingsStore store(largeSettingsFile());
    for (auto _ : state) setCount(store, SettingsStore::Write::batched);
}
BENCHMARK(BM_SetBatched)->Unit(benchmark::kMicrosecond);

// The snapshot handed to the writer is the UI thread's part; the write runs beside it.
void BM_SetAtOnce(benchmark::State& state) {
    SettingsStore store(largeSettingsFile());
    for (auto _ : state) setCount(store, SettingsStore::Write::atOnce);
}
BENCHMARK(BM_SetAtOnce)->Unit(benchmark::kMicrosecond);

void BM_SetAndWaitForTheWrite(benchmark::State& state) {
    SettingsStore store(largeSettingsFile());
    for (auto _ : state) {
        setCount(store, SettingsStore::Write::batched);
        if (!store.flush()) state.SkipWithError("the write failed");
    }
}
BENCHMARK(BM_SetAndWaitForTheWrite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
