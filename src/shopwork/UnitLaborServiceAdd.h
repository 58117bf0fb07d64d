#pragma once
// The labor line dialog of a service order ("SERVICE LABOR", global name FormLaborServiceAdd):
// adds labor lines to the order's current group, or changes the current labor line. How the
// order window opens it, and its two modes: shopwork/LineDialog.h.
