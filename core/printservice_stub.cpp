// Stand-in until the print service joins the program: printing does nothing.
#include "printservice.h"

void print_dataset(db::Query*) {}
