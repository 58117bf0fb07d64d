#pragma once
// The service group manager ("GROUP MANAGER", global name FormGroup): the groups (table Group)
// and their template part and labor lines (GroupAutoFill).
//
// Openers: the main window's "Service Group" menu item, shell::showPlaced("FormGroup"); the
// group picker's "<<Click here for new group>>", shell::showModal("FormGroup") (where it was
// last placed). No order window opens it, and nothing is passed.
