#pragma once

namespace velmorin {

// Makes the application object and runs it; the process's exit status.
int runVelmorin(int argc, char** argv);

} // namespace velmorin
