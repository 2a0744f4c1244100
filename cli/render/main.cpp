// tolvane-render: tolvane-sweep's picture helper. It reads one request on standard input,
// draws it without a display and writes the picture's bytes on standard output; its
// messages go to standard error. Users call tolvane-sweep --plot, --report or --map.
#include <unistd.h>

#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "cli/render/render_picture.hpp"
#include "cli/render_request.hpp"
#include "common/failure.hpp"
#include "files/safe_write.hpp"

namespace {

int Fail(const std::string& why) {
  std::fprintf(stderr, "tolvane-render: %s\n", why.c_str());
  return 1;
}

bool ReadAll(int fd, std::string& bytes) {
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (::isatty(STDIN_FILENO)) {
    return Fail(
        "this is tolvane-sweep's picture helper: use tolvane-sweep --plot, --report or "
        "--map");
  }
  // Only the picture goes to standard output: whatever Qt says goes with the messages.
  const int out = ::dup(STDOUT_FILENO);
  if (out < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    return Fail(std::string("cannot set up the output: ") + std::strerror(errno));
  }
  // Never a display: the picture is the same on any desktop and without one.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt and the fonts first: the tool starts the helper before it computes the request, so
  // that this happens meanwhile.
  QApplication app(argc, argv);
  tolvane::LoadPictureFonts();

  std::string bytes;
  if (!ReadAll(STDIN_FILENO, bytes)) {
    return Fail(std::string("cannot read the request: ") + std::strerror(errno));
  }
  std::string error;
  const std::optional<tolvane::RenderRequest> request = tolvane::DecodeRenderRequest(bytes, error);
  if (!request) return Fail(error);
  bytes = {};

  QByteArray picture;
  try {
    picture = tolvane::RenderPicture(*request);
  } catch (const tolvane::Failure& failure) {
    return Fail(std::string("cannot draw the picture: ") + failure.what());
  } catch (const std::bad_alloc&) {
    return Fail("cannot draw the picture: out of memory");
  } catch (const std::runtime_error& e) {
    return Fail(e.what());
  }
  // The header first, so that the tool knows the picture's length before it arrives.
  const std::string header = tolvane::RenderReplyHeader(static_cast<std::size_t>(picture.size()));
  const std::string_view reply[] = {header, std::string_view(picture.constData(), picture.size())};
  if (!tolvane::WriteAll(out, reply)) {
    return Fail(std::string("cannot hand the picture over: ") + std::strerror(errno));
  }
  return 0;
}
