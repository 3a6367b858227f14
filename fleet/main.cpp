// xingye-fleet: runs every account of a machine without a desktop.

#include "fleet/fleet_main.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return xy::fleet::FleetMain(app.arguments());
}
