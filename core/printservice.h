#pragma once
// The print service's entry for windows that print a data set: the caller
// fills the print request of sys() (form key and parameters) and hands over
// the data set to print.

namespace db {
class Query;
}

void print_dataset(db::Query* dataset);
