// Opening a working folder of 5,000 photos whose record holds 5,000 edited members, and
// writing that record once: the wait an operator sees when switching folders, and the cost
// of one save.
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "app/services/library/edit_record.h"
#include "app/services/library/library.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPhotos = 5000;

// A folder of tiny JPEG files and an edit record with a member for each, made once and
// removed when the benchmark ends.
const QString& benchFolder() {
    static const QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/orvela-library-bench-XXXXXX"));
    static const QString path = [] {
        if (!folder.isValid()) std::abort();
        const fs::path dir = folder.path().toStdString();
        std::vector<uchar> jpeg;
        cv::imencode(".jpg", cv::Mat(8, 8, CV_8UC3, cv::Scalar(90, 140, 200)), jpeg);
        std::vector<std::pair<QString, EditRecordEntry>> members;
        const auto newest = fs::file_time_type::clock::now();
        for (int i = 0; i < kPhotos; ++i) {
            const std::string name = "IMG_" + std::to_string(10000 + i) + ".jpg";
            const fs::path file = dir / name;
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()),
                                                        static_cast<std::streamsize>(jpeg.size()));
            fs::last_write_time(file, newest - std::chrono::seconds(i));
            members.push_back({QString::fromStdString(name),
                               {.adjustments = Adjustments({.exposure = 0.001 * i,
                                                            .contrast = 0.15,
                                                            .crop = CropRatio::r4x5,
                                                            .skinSmooth = 0.4}),
                                .lookId = "natural-clean",
                                .intensity = 0.8,
                                .rating = i % 6}});
        }
        std::ofstream(edit_record::fileIn(dir), std::ios::binary) << edit_record::encode(members);
        return folder.path();
    }();
    return path;
}

void BM_OpenFolderOf5000(benchmark::State& state) {
    for (auto _ : state) {
        Library library;
        QCoro::waitFor(library.openFolder(benchFolder().toStdString()));
        benchmark::DoNotOptimize(library.photos().data());
        if (library.photos().size() != kPhotos) state.SkipWithError("not every photo was listed");
    }
}
BENCHMARK(BM_OpenFolderOf5000)->Unit(benchmark::kMillisecond);

void BM_WriteRecordOf5000(benchmark::State& state) {
    Library library;
    QCoro::waitFor(library.openFolder(benchFolder().toStdString()));
    Photo& photo = *library.photos().front();
    for (auto _ : state) {
        library.toggleMark(photo);
        library.saveNow();
    }
}
BENCHMARK(BM_WriteRecordOf5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
