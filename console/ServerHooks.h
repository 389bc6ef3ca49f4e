#pragma once
// The classroom server's start-up and clean-up steps that the console's
// start-up hook and its data module's clean-up run.

// Registers the student handlers (once, after glbKemUserList exists).
void ConsoleInitCommandHandler();
// Frees glbKemUserList, then glbKemXml.
void ConsoleDoneServer();
