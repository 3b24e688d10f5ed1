#include "HostApplication.h"

int main(int argc, char** argv) {
    return quorun::HostApplication().Run(argc, argv);
}
