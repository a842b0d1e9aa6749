// The temporary directories of links handed to the probing libraries.
#include "link_directory.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace tablebase_links {
namespace {

// Every directory still in use, so that an exit removes them all.
std::vector<LinkDirectory*>& Live() {
  static std::vector<LinkDirectory*> live;
  return live;
}

void RemoveAllAtExit() {
  // Loops over a copy, because Remove erases each entry from the live list.
  for (LinkDirectory* d : std::vector<LinkDirectory*>(Live())) d->Remove();
}

}  // namespace

bool LinkDirectory::Make(const char* prefix, const std::vector<std::pair<std::string, std::string>>& name_and_target) {
  // Besides clearing old links, this constructs the list in Live() before the exit handler is
  // registered, so at exit the handler runs before the list is destroyed.
  Remove();
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(RemoveAllAtExit); });
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
  if (!mkdtemp(pattern.data())) return false;
  path_ = pattern;
  Live().push_back(this);
  for (const auto& [name, target] : name_and_target) {
    // A relative symlink target would resolve from the link's own directory. A target that cannot
    // be resolved is skipped, and Make still returns true.
    char* absolute = realpath(target.c_str(), nullptr);
    if (!absolute) continue;
    const std::string link = path_ + "/" + name;
    if (symlink(absolute, link.c_str()) == 0) links_.push_back(link);
    std::free(absolute);
  }
  return true;
}

void LinkDirectory::Remove() {
  // The links go first, since rmdir removes only an empty directory.
  for (const std::string& link : links_) unlink(link.c_str());
  links_.clear();
  if (!path_.empty()) rmdir(path_.c_str());
  path_.clear();
  std::erase(Live(), this);
}

}  // namespace tablebase_links
