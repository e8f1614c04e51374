// Files that are not regular files, made in a test's own folder. A test never links to a system
// file or device: a faulty build would replace what the link names.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

namespace e2e {

enum class Node {
  Fifo,
  NullDevice,  // the numbers of the null device: reads end at once
  ZeroDevice,  // the numbers of the zero device: reads never end
};

// False when this process may not make it (device nodes need root).
inline bool MakeNode(const std::string& path, Node node) {
  if (node == Node::Fifo) return mkfifo(path.c_str(), 0666) == 0;
  return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, node == Node::NullDevice ? 3 : 5)) == 0;
}

// What `path` names, links followed: its kind, and a device's numbers. A node replaced by a
// file, or changed into one, shows here.
inline std::string KindOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return "nothing";
  if (S_ISREG(st.st_mode)) return "a file";
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISCHR(st.st_mode))
    return "a character device " + std::to_string(major(st.st_rdev)) + "," + std::to_string(minor(st.st_rdev));
  return "something else";
}

}  // namespace e2e
