/*
 * Defines the single process-wide settings record that startupLoad fills.
 */
#include "store/Settings.h"

TSystemSettings SystemSettings;
