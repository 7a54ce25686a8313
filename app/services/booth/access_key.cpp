#include "app/services/booth/access_key.h"

#include <QRandomGenerator>

namespace access_key {

std::string make() {
    std::string key;
    key.reserve(kLength);
    QRandomGenerator* random = QRandomGenerator::system();
    for (std::size_t i = 0; i < kLength; ++i) key.push_back(kAlphabet[random->bounded(quint32(kAlphabet.size()))]);
    return key;
}

bool isWellFormed(std::string_view text) {
    if (text.size() != kLength) return false;
    for (const char letter : text)
        if (kAlphabet.find(letter) == std::string_view::npos) return false;
    return true;
}

bool matches(std::string_view given, std::string_view key) {
    // The length of the key is no secret; its letters are.
    if (given.size() != key.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < key.size(); ++i) difference |= static_cast<unsigned char>(given[i] ^ key[i]);
    return difference == 0;
}

}  // namespace access_key
