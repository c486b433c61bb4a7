// The velmorin program: everything it does starts in runVelmorin.
#include "app/shell/run.hpp"

int main(int argc, char** argv) {
    return velmorin::runVelmorin(argc, argv);
}
