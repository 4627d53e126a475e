#pragma once

namespace lmf::browser {

// Sets what the browser engine needs before the application object exists.
// Chromium's sandbox cannot run as root, so it is switched off for root only;
// ordinary users keep it.
void prepareEngineEnvironment();

} // namespace lmf::browser
