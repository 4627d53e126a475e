#pragma once

#include <QString>

namespace lmf::browser {

// Sets what the browser engine needs before the application object exists.
// Chromium's sandbox cannot run as root, so it is switched off for root only;
// ordinary users keep it. The GPU is switched off only where there is no
// GPU path (see gpuPathAvailable), so WebGL and compositing use it on real
// desktops.
void prepareEngineEnvironment();

// Whether the engine may use the GPU: not on the offscreen or minimal
// platforms, nor without a display, nor with software GL asked for
// (LIBGL_ALWAYS_SOFTWARE), nor with CORVALIN_DISABLE_GPU=1, nor when
// `renderNodes` holds no DRM render node (renderD*): Xvfb and machines
// without a GPU driver have none. Reads the environment as it is now.
bool gpuPathAvailable(const QString &renderNodes = QStringLiteral("/dev/dri"));

} // namespace lmf::browser
