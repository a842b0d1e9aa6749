// A private temporary directory of symbolic links to chosen table files.
// A probing library reads every file of the directories it is given, so
// when one file there must be left out, the library is given such a
// directory of links to the sound files instead. Removed by Remove, and at
// the latest when the program exits.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tablebase_links {

class LinkDirectory {
 public:
  // Makes a new directory named after `prefix` in the temporary directory
  // ($TMPDIR, else /tmp) holding a link named `name` to each `target` (made
  // absolute); the previous directory, if any, is removed first. False when
  // the directory cannot be made.
  bool Make(const char* prefix, const std::vector<std::pair<std::string, std::string>>& name_and_target);
  void Remove();
  bool InUse() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::string> links_;
};

}  // namespace tablebase_links
