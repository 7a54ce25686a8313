#include <QApplication>
#include <opencv2/core/utility.hpp>

#include "app/main/main.h"
#include "host/program.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvela"));
    // One setting for the whole process, made here only: OpenCV's parallel loops may use
    // every core.
    cv::setNumThreads(cv::getNumberOfCPUs());
    return host::runProgram(startup::main);
}
