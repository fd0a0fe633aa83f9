/* orvane-durable-model: the least a durable import of a daily file can do, in plain C, as a
 * yardstick for the whole orvane-cli process. It converts nothing: the new contents of each
 * comment file are ready in NEWDIR. It does what the program's scheme does on disk:
 *
 *   - the input read, and each comment file read, each into one buffer;
 *   - each new file written to a temporary file beside it, its write-back started;
 *   - a new import folder in the history, with the old files hard-linked into it and a manifest
 *     written to a temporary name and flushed;
 *   - the history's folders flushed, the manifest renamed into place, its folder flushed;
 *   - each new file waited for, the renames, the comment folder flushed.
 *
 * With N comment files that is N + 5 flushes, as the program makes.
 *
 *   orvane-durable-model HOST INPUT NEWDIR NAME...
 *
 * HOST/MDATA/NAME is replaced by NEWDIR/NAME; the history goes to HOST/ModelBackup. Exits 0, or
 * 1 with a message. */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#define PATH_SIZE 4096

static void Fail(const char* what, const char* path) {
  fprintf(stderr, "orvane-durable-model: %s %s: %s\n", what, path, strerror(errno));
  exit(1);
}

/* A path from a format, which must fit. */
static void MakePath(char* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(out, PATH_SIZE, format, args);
  va_end(args);
  if (n < 0 || n >= PATH_SIZE) {
    errno = ENAMETOOLONG;
    Fail("cannot name", format);
  }
}

struct Buffer {
  char* data;
  size_t size;
};

/* The whole file in one buffer; size 0 and no data when it does not exist. */
static struct Buffer ReadAll(const char* path) {
  struct Buffer buffer = {NULL, 0};
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return buffer;
    Fail("cannot open", path);
  }
  struct stat info;
  if (fstat(fd, &info) != 0) Fail("cannot read", path);
  const size_t room = (size_t)info.st_size + 1;
  buffer.data = malloc(room);
  if (!buffer.data) Fail("no memory for", path);
  for (;;) {
    const ssize_t n = read(fd, buffer.data + buffer.size, room - buffer.size);
    if (n < 0) Fail("cannot read", path);
    if (n == 0 || (buffer.size += (size_t)n) == room) break;
  }
  close(fd);
  return buffer;
}

static void WriteAll(int fd, const char* data, size_t size, const char* path) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n <= 0) Fail("cannot write", path);
    data += n;
    size -= (size_t)n;
  }
}

/* A new temporary file beside target, written and its write-back started; left open. */
static int Stage(const char* target, const char* data, size_t size, char* temp) {
  MakePath(temp, "%s.model-XXXXXX", target);
  const int fd = mkstemp(temp);
  if (fd < 0) Fail("cannot create", temp);
  WriteAll(fd, data, size, temp);
  sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  return fd;
}

static void SyncFolder(const char* path) {
  const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || fsync(fd) != 0) Fail("cannot flush", path);
  close(fd);
}

/* One more than the highest number among the history's folders, as the program numbers its
 * imports. */
static long NextNumber(const char* history) {
  long highest = 0;
  DIR* folder = opendir(history);
  if (!folder) return 1;
  for (struct dirent* entry; (entry = readdir(folder)) != NULL;) {
    const long number = strtol(entry->d_name, NULL, 10);
    if (number > highest) highest = number;
  }
  closedir(folder);
  return highest + 1;
}

int main(int argc, char** argv) {
  if (argc < 5) {
    fputs("usage: orvane-durable-model HOST INPUT NEWDIR NAME...\n", stderr);
    return 2;
  }
  const char* host = argv[1];
  const int count = argc - 4;
  char** names = argv + 4;
  char path[PATH_SIZE];

  struct Buffer input = ReadAll(argv[2]);
  if (input.size == 0) Fail("empty input", argv[2]);

  char(*targets)[PATH_SIZE] = malloc(sizeof *targets * (size_t)count);
  char(*temps)[PATH_SIZE] = malloc(sizeof *temps * (size_t)count);
  int* fds = malloc(sizeof *fds * (size_t)count);
  int* existed = malloc(sizeof *existed * (size_t)count);
  if (!targets || !temps || !fds || !existed) Fail("no memory", "");
  for (int i = 0; i < count; ++i) {
    MakePath(targets[i], "%s/MDATA/%s", host, names[i]);
    struct Buffer old = ReadAll(targets[i]);
    existed[i] = old.data != NULL;
    free(old.data);
    MakePath(path, "%s/%s", argv[3], names[i]);
    struct Buffer contents = ReadAll(path);
    fds[i] = Stage(targets[i], contents.data, contents.size, temps[i]);
    free(contents.data);
  }

  char history[PATH_SIZE], import[PATH_SIZE], copies[PATH_SIZE];
  MakePath(history, "%s/ModelBackup", host);
  const int made = mkdir(history, 0777) == 0;
  if (!made && errno != EEXIST) Fail("cannot create", history);
  MakePath(import, "%s/%ld", history, NextNumber(history));
  if (mkdir(import, 0777) != 0) Fail("cannot create", import);
  MakePath(copies, "%s/MDATA", import);
  if (mkdir(copies, 0777) != 0) Fail("cannot create", copies);
  size_t room = 64 + strlen(argv[2]);
  for (int i = 0; i < count; ++i) room += 3 * PATH_SIZE;
  char* manifest = malloc(room);
  if (!manifest) Fail("no memory", "");
  size_t used = (size_t)snprintf(manifest, room, "history 1\r\nsource\t%s\r\n", argv[2]);
  for (int i = 0; i < count; ++i) {
    MakePath(path, "%s/%s", copies, names[i]);
    if (existed[i] && link(targets[i], path) != 0) Fail("cannot link", path);
    used +=
        (size_t)snprintf(manifest + used, room - used, "file\t%s\t%s\t%s\r\n",
                         existed[i] ? "existed" : "absent", existed[i] ? path : "-", targets[i]);
  }
  char manifestPath[PATH_SIZE], manifestTemp[PATH_SIZE];
  MakePath(manifestPath, "%s/history", import);
  const int manifestFd = Stage(manifestPath, manifest, used, manifestTemp);
  if (fdatasync(manifestFd) != 0 || close(manifestFd) != 0) Fail("cannot flush", manifestTemp);
  SyncFolder(copies);
  if (rename(manifestTemp, manifestPath) != 0) Fail("cannot rename", manifestTemp);
  SyncFolder(import);
  SyncFolder(history);
  if (made) SyncFolder(host);

  for (int i = 0; i < count; ++i) {
    if (fdatasync(fds[i]) != 0 || close(fds[i]) != 0) Fail("cannot flush", temps[i]);
  }
  for (int i = 0; i < count; ++i) {
    if (rename(temps[i], targets[i]) != 0) Fail("cannot rename", temps[i]);
  }
  MakePath(path, "%s/MDATA", host);
  SyncFolder(path);
  free(input.data);
  return 0;
}
