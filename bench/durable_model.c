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
 * With N comment files that is N + 5 flushes.
 *
 * With --kept K it does, besides, the two things the program's history does on a day of a full
 * history: the input recorded in a ledger (the old ledger read, the new one written to a temporary
 * file and flushed with the new files, renamed after them, its folder flushed: N + 7 flushes, as
 * the program makes), and the oldest imports beyond the last K removed after the renames (their
 * links, manifest and folders), unflushed as the program leaves them.
 *
 *   orvane-durable-model [--kept K] HOST INPUT NEWDIR NAME...
 *
 * HOST/MDATA/NAME is replaced by NEWDIR/NAME; the history goes to HOST/ModelBackup, or with --kept
 * to HOST/ModelKeptBackup. Exits 0, or 1 with a message. */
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

/* The numbers of the history's import folders (named by their numbers), ascending, and how many
 * there are; *numbers is malloc'd. */
static int Imports(const char* history, long** numbers) {
  int count = 0, room = 64;
  *numbers = malloc(sizeof **numbers * (size_t)room);
  if (!*numbers) Fail("no memory", "");
  DIR* folder = opendir(history);
  if (!folder) return 0;
  for (struct dirent* entry; (entry = readdir(folder)) != NULL;) {
    const long number = strtol(entry->d_name, NULL, 10);
    if (number <= 0) continue;
    if (count == room) {
      room *= 2;
      *numbers = realloc(*numbers, sizeof **numbers * (size_t)room);
      if (!*numbers) Fail("no memory", "");
    }
    (*numbers)[count++] = number;
  }
  closedir(folder);
  for (int i = 1; i < count; ++i) {
    for (int j = i; j > 0 && (*numbers)[j - 1] > (*numbers)[j]; --j) {
      const long swap = (*numbers)[j];
      (*numbers)[j] = (*numbers)[j - 1];
      (*numbers)[j - 1] = swap;
    }
  }
  return count;
}

/* Removes an import folder of the history: its copies, their folder, the manifest, itself. */
static void RemoveImport(const char* history, long number) {
  char import[PATH_SIZE], copies[PATH_SIZE], path[PATH_SIZE];
  MakePath(import, "%s/%ld", history, number);
  MakePath(copies, "%s/MDATA", import);
  DIR* folder = opendir(copies);
  if (folder) {
    for (struct dirent* entry; (entry = readdir(folder)) != NULL;) {
      if (entry->d_name[0] == '.') continue;
      MakePath(path, "%s/%s", copies, entry->d_name);
      if (unlink(path) != 0) Fail("cannot remove", path);
    }
    closedir(folder);
    if (rmdir(copies) != 0) Fail("cannot remove", copies);
  }
  MakePath(path, "%s/history", import);
  if (unlink(path) != 0 && errno != ENOENT) Fail("cannot remove", path);
  if (rmdir(import) != 0) Fail("cannot remove", import);
}

int main(int argc, char** argv) {
  long kept = 0;
  if (argc > 2 && strcmp(argv[1], "--kept") == 0) {
    kept = strtol(argv[2], NULL, 10);
    argv += 2;
    argc -= 2;
  }
  if (argc < 5 || kept < 0) {
    fputs("usage: orvane-durable-model [--kept K] HOST INPUT NEWDIR NAME...\n", stderr);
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
  MakePath(history, kept > 0 ? "%s/ModelKeptBackup" : "%s/ModelBackup", host);
  const int made = mkdir(history, 0777) == 0;
  if (!made && errno != EEXIST) Fail("cannot create", history);
  long* numbers = NULL;
  const int imports = Imports(history, &numbers);
  MakePath(import, "%s/%ld", history, imports > 0 ? numbers[imports - 1] + 1 : 1);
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

  /* The ledger: its old lines and one more, staged beside it. */
  char ledger[PATH_SIZE], ledgerTemp[PATH_SIZE];
  int ledgerFd = -1;
  if (kept > 0) {
    MakePath(ledger, "%s/imported", history);
    struct Buffer old = ReadAll(ledger);
    const size_t line = 64 + strlen(argv[2]);
    char* contents = malloc(old.size + line);
    if (!contents) Fail("no memory", "");
    if (old.size > 0) memcpy(contents, old.data, old.size);
    const size_t size =
        old.size + (size_t)snprintf(contents + old.size, line,
                                    "2027-01-01 00:00:00\t%zu\t0123456789abcdef\t%s\r\n",
                                    input.size, argv[2]);
    ledgerFd = Stage(ledger, contents, size, ledgerTemp);
    free(contents);
    free(old.data);
  }

  for (int i = 0; i < count; ++i) {
    if (fdatasync(fds[i]) != 0 || close(fds[i]) != 0) Fail("cannot flush", temps[i]);
  }
  if (ledgerFd >= 0 && (fdatasync(ledgerFd) != 0 || close(ledgerFd) != 0))
    Fail("cannot flush", ledgerTemp);
  for (int i = 0; i < count; ++i) {
    if (rename(temps[i], targets[i]) != 0) Fail("cannot rename", temps[i]);
  }
  MakePath(path, "%s/MDATA", host);
  SyncFolder(path);
  if (kept > 0) {
    if (rename(ledgerTemp, ledger) != 0) Fail("cannot rename", ledgerTemp);
    SyncFolder(history);
    /* The new import is one more than those listed before it was made. */
    for (long i = 0; i + kept < imports + 1; ++i) RemoveImport(history, numbers[i]);
  }
  free(numbers);
  free(input.data);
  return 0;
}
