#pragma once

#include "Text.h"

class CommandContext;
class FailureTrap;

// The last steps both encrypt commands share once the list is made: tell the user, arm the trap, ask for the
// file name and write the encrypted file. A Cancel or a write error leaves through the armed trap.
class EncryptedListSaving {
public:
    static void run(CommandContext& context, FailureTrap& trap, const Text& cipherList);
};
