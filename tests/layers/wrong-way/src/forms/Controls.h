// Only src/qt includes Qt.
#pragma once

#include <QWidget>
