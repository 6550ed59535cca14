// Built as a file of the fitting would be, it includes the file calls, two layers below the target core that
// the fitting links: the build must refuse it.
#include "target/file.h"
