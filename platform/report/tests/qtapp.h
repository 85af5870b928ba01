#pragma once

// Starts the one QApplication of the test program (offscreen), once.
void ensureQtApp();
