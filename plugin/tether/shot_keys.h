#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace tethra {

// Shots known by their file name and size for the plug-in's whole run. A camera's object
// handles hold for one connection only, so a camera connected again is matched with what an
// earlier connection did through these.
class ShotKeys {
public:
    bool Contains(const std::string& name, std::uint32_t size) const { return keys_.contains(Key(name, size)); }
    void Insert(const std::string& name, std::uint32_t size) { keys_.insert(Key(name, size)); }
    void Erase(const std::string& name, std::uint32_t size) { keys_.erase(Key(name, size)); }
    bool empty() const { return keys_.empty(); }
    void clear() { keys_.clear(); }

private:
    static std::string Key(const std::string& name, std::uint32_t size) { return name + ":" + std::to_string(size); }

    std::set<std::string> keys_;
};

}  // namespace tethra
