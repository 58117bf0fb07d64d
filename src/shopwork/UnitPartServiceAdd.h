#pragma once
// The part line dialog of a service order ("SERVICE PARTS", global name FormPartServiceAdd):
// adds part lines to the order's current group, or changes the current part line. How the
// order window opens it, and its two modes: shopwork/LineDialog.h.
