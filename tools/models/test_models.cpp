#include "test_models.h"

#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

extern char** environ;

namespace testmodels {
namespace {

std::string numbers(const std::vector<double>& values) {
    std::string text;
    for (const double v : values) text += (text.empty() ? "" : ",") + std::to_string(v);
    return text;
}

void generate(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {ORVELA_PYTHON, ORVELA_MAKE_MODELS});
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("Cannot start " + arguments[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("make_models.py " + arguments[2] + " failed with status " + std::to_string(status));
}

}  // namespace

void writeSegmenter(const std::filesystem::path& file, const SegmenterWeights* weights) {
    std::vector<std::string> arguments = {"segmenter", file.string()};
    if (weights) {
        std::string rows;
        for (const auto& row : weights->weights)
            rows += (rows.empty() ? "" : ";") + numbers({row[0], row[1], row[2]});
        arguments.insert(arguments.end(), {"--weights=" + rows, "--bias=" + numbers(weights->bias)});
    }
    generate(std::move(arguments));
}

void writeDetector(const std::filesystem::path& file, cv::Size size, const std::vector<DetectedFace>& faces) {
    std::vector<std::string> arguments = {"detector", file.string(), "--size", std::to_string(size.width),
                                          std::to_string(size.height)};
    for (const DetectedFace& face : faces) {
        arguments.push_back("--face");
        std::vector<double> values = {face.x, face.y, face.w, face.h};
        values.insert(values.end(), face.landmarks.begin(), face.landmarks.end());
        for (const double v : values) arguments.push_back(std::to_string(v));
    }
    generate(std::move(arguments));
}

void writeInpainter(const std::filesystem::path& file) { generate({"inpainter", file.string()}); }

std::filesystem::path writeModels(const std::filesystem::path& folder, cv::Size detectionSize,
                                  const std::vector<DetectedFace>& faces) {
    std::filesystem::create_directories(folder);
    writeSegmenter(folder / "selfie_multiclass.onnx");
    writeDetector(folder / "yunet.onnx", detectionSize, faces);
    writeInpainter(folder / "migan_512.onnx");
    return folder;
}

}  // namespace testmodels
