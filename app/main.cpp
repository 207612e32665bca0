#include "app/quorlen_app.h"

int main(int argc, char** argv) {
  // Destroyed on the way out of main: the log drains its queue and stops.
  CQuorlenApp app;
  // The shell sees the code modulo 256: -1 is 255, -99 is 157.
  return app.Run(argc, argv);
}
