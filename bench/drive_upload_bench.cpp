// Uploads through DriveUploader against the fake Drive on loopback, beside raw PUTs of the
// same bytes to the same server: the uploader's speed on one large file and its cost per file;
// and what recording one more upload costs the UI thread once 50,000 went up.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <qcoro/qcorotask.h>

#include "app/mobile/photo_drive/drive_done_record.h"
#include "app/mobile/photo_drive/drive_uploader.h"
#include "app/services/settings/settings_store.h"
#include "app/support/secret_store.h"
#include "bench_ratios.h"
#include "fake_drive.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t MiB = 1024 * 1024;

class MemorySecrets final : public SecretStore {
public:
    QCoro::Task<Read> read(QString key) override { co_return Read{secrets.value(key), true}; }
    QCoro::Task<bool> write(QString key, QString secret) override {
        secrets.insert(key, secret);
        co_return true;
    }
    QCoro::Task<> remove(QString key) override {
        secrets.remove(key);
        co_return;
    }
    QHash<QString, QString> secrets;
};

void waitFor(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

fs::path writeFile(const fs::path& path, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    std::string block(MiB, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = char((i * 2654435761u) >> 13);
    for (std::size_t done = 0; done < size; done += block.size()) out.write(block.data(), std::streamsize(std::min(block.size(), size - done)));
    return path;
}

struct Rig {
    Rig() {
        std::string pattern = (fs::temp_directory_path() / "orvela-drive-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        settings = std::make_unique<SettingsStore>(folder / "settings.json");
        secrets.secrets.insert("drive.desktop.refreshToken", QString::fromStdString(fake.issueRefreshToken()));
        settings->setString("drive.desktop.email", "studio@example.com");
        big = writeFile(folder / "big.mp4", 256 * MiB);
        fs::create_directories(folder / "small");
        for (int i = 0; i < 100; ++i) small.push_back(writeFile(folder / "small" / ("s" + std::to_string(i) + ".jpg"), MiB));
        DriveUploader::Options options;
        const QString base = QString::fromStdString(fake.base());
        options.endpoints = DriveEndpoints{QUrl(base), QUrl(base), QUrl(base + "/o/oauth2/auth"), QUrl(base + "/token"),
                                           QUrl(base + "/revoke"), QUrl(base + "/userinfo")};
        options.clientId = QString::fromStdString(fake.client().id);
        options.clientSecret = QString::fromStdString(fake.client().secret);
        options.settings = settings.get();
        options.secrets = &secrets;
        uploader = std::make_unique<DriveUploader>(options);
        auto loading = uploader->load();
        bool loaded = false;
        [](QCoro::Task<> task, bool& flag) -> QCoro::Task<> {
            co_await task;
            flag = true;
        }(std::move(loading), loaded);
        waitFor([&] { return loaded; });
        token = fake.issueAccessToken();
    }
    ~Rig() {
        uploader.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Every file sent again, each under a key of its own; the fake forgets what came.
    void upload(const std::vector<fs::path>& files) {
        for (const fs::path& file : files) uploader->enqueueEdited(file, "bench:" + QString::number(++round), file, false, true);
        waitFor([&] { return uploader->queue().isEmpty() && !uploader->current(); });
        for (const auto& sent : fake.uploads()) fake.erase(sent.id);
    }

    // The same bytes as plain requests: a session, then one PUT streamed from the file.
    void rawUpload(const std::vector<fs::path>& files) {
        for (const fs::path& file : files) {
            QNetworkRequest start(QUrl(QString::fromStdString(fake.base()) + "/upload/drive/v3/files?uploadType=resumable"));
            start.setRawHeader("Authorization", QByteArray("Bearer ") + token.c_str());
            start.setRawHeader("Content-Type", "application/json; charset=UTF-8");
            start.setRawHeader("X-Upload-Content-Length", QByteArray::number(qint64(fs::file_size(file))));
            QNetworkReply* session = http.post(start, QByteArray("{\"name\":\"raw\"}"));
            waitFor([&] { return session->isFinished(); });
            QNetworkRequest put(QUrl(QString::fromUtf8(session->rawHeader("Location"))));
            session->deleteLater();
            put.setRawHeader("Authorization", QByteArray("Bearer ") + token.c_str());
            put.setHeader(QNetworkRequest::ContentTypeHeader, "image/jpeg");
            QFile body(QString::fromStdString(file.string()));
            body.open(QIODevice::ReadOnly);
            put.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
            QNetworkReply* reply = http.put(put, &body);
            waitFor([&] { return reply->isFinished(); });
            reply->deleteLater();
        }
        for (const auto& sent : fake.uploads()) fake.erase(sent.id);
    }

    fake_drive::FakeDrive fake;
    fs::path folder;
    std::unique_ptr<SettingsStore> settings;
    MemorySecrets secrets;
    fs::path big;
    std::vector<fs::path> small;
    std::unique_ptr<DriveUploader> uploader;
    QNetworkAccessManager http;
    std::string token;
    int round = 0;
};

Rig& rig() {
    static Rig instance;
    return instance;
}

void setBytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
}

void UploaderLargeFile(benchmark::State& state) {
    for (auto _ : state) rig().upload({rig().big});
    setBytes(state, 256 * MiB);
}

void RawPutLargeFile(benchmark::State& state) {
    for (auto _ : state) rig().rawUpload({rig().big});
    setBytes(state, 256 * MiB);
}

void UploaderHundredFiles(benchmark::State& state) {
    for (auto _ : state) rig().upload(rig().small);
    setBytes(state, 100 * MiB);
}

void RawPutHundredFiles(benchmark::State& state) {
    for (auto _ : state) rig().rawUpload(rig().small);
    setBytes(state, 100 * MiB);
}

constexpr int kKeysUp = 50'000;

QStringList keysUp() {
    QStringList keys;
    for (int i = 0; i < kKeysUp; ++i) keys << "shot-" + QString::number(i) + ".jpg|8388608|k3x9q";
    return keys;
}

// One more key after 50,000, in the record of its own (appended).
void RecordOneMoreUpload(benchmark::State& state) {
    const fs::path file = rig().folder / "record" / "drive-done.jsonl";
    DriveDoneRecord record(file);
    record.load();
    record.carryOver(keysUp());
    int round = 0;
    for (auto _ : state) record.add("new-" + QString::number(++round) + ".jpg|8388608|k3x9q");
}

// The same in the settings, as the whole list was kept there before (rewritten each time).
void SettingsListOneMoreUpload(benchmark::State& state) {
    fs::create_directories(rig().folder / "record");
    SettingsStore settings(rig().folder / "record" / "settings.json");
    QStringList keys = keysUp();
    for (auto _ : state) {
        keys << "new-" + QString::number(keys.size()) + ".jpg|8388608|k3x9q";
        settings.setStringList("drive.done", keys);
    }
}

}  // namespace

BENCHMARK(RecordOneMoreUpload)->Apply(benchratios::timed);
BENCHMARK(SettingsListOneMoreUpload)->Iterations(20)->Apply(benchratios::timed);
BENCHMARK(RawPutLargeFile)->Iterations(1)->Apply(benchratios::timed);
BENCHMARK(UploaderLargeFile)->Iterations(1)->Apply(benchratios::timed);
BENCHMARK(RawPutHundredFiles)->Iterations(1)->Apply(benchratios::timed);
BENCHMARK(UploaderHundredFiles)->Iterations(1)->Apply(benchratios::timed);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    rig().upload({rig().small.front()});  // the folders exist before anything is timed
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchratios::Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    std::printf("\n");
    benchratios::printRatio(recorder, "256 MiB: raw PUT time / uploader time (its MB/s share)",
                            "RawPutLargeFile/iterations:1/real_time", "UploaderLargeFile/iterations:1/real_time",
                            "at least 0.9x");
    const auto uploader = recorder.ms.find("UploaderHundredFiles/iterations:1/real_time");
    const auto raw = recorder.ms.find("RawPutHundredFiles/iterations:1/real_time");
    if (uploader != recorder.ms.end() && raw != recorder.ms.end())
        std::printf("%-58s %6.2f ms\n", "100 files of 1 MiB: uploader's cost per file over raw PUTs",
                    (uploader->second - raw->second) / 100.0);
    const auto recorded = recorder.ms.find("RecordOneMoreUpload/real_time");
    if (recorded != recorder.ms.end())
        std::printf("%-58s %8.4f ms  (at most 1 ms)\n", "50,000 up: recording one more upload, UI thread", recorded->second);
    return 0;
}
