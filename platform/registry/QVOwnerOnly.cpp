/*
 * Makes folders and files through mkdir and open with the owner-only mode given at creation, so
 * that they are at no moment open to others; the umask can only narrow that mode.
 */
#include "QVOwnerOnly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool QVMakeOwnerOnlyPath(const QString &aFolder)
{
  const QString path = QDir::cleanPath(QFileInfo(aFolder).absoluteFilePath());
  if (QFileInfo(path).isDir())
    return true;
  const QString parent = QFileInfo(path).path();
  // Parents are made first; the recursion ends at a folder that exists or at the root, which is
  // its own parent.
  if (parent != path && !QVMakeOwnerOnlyPath(parent))
    return false;
  // Another program making the same folder at once is no failure.
  return ::mkdir(QFile::encodeName(path).constData(), S_IRWXU) == 0 || (errno == EEXIST && QFileInfo(path).isDir());
}

bool QVCreateOwnerOnlyFile(const QString &aFile)
{
  // O_EXCL makes open fail with EEXIST on an existing file, which counts as success below and
  // leaves its content alone.
  const int fd =
      ::open(QFile::encodeName(aFile).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  return errno == EEXIST;
}
