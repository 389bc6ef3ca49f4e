#pragma once
// The lock state that the teacher wants for each computer during a class
// session, applied again whenever that computer logs on, and the default for
// computers not seen yet. Process-wide.
//
// Lock order: the student list's lock may be held when these are called;
// nothing is called from here while the masks' lock is held.

#include <cstdint>
#include <string>

// Makes the masks' lock; true. Safe to call more than once.
bool InitBlockMasks();
// Forgets every computer's mask (a class session starts).
void ClearBlockMasks();
void SetDefaultBlockMask(uint32_t mask);
uint32_t GetDefaultBlockMask();
// The mask of the computer (name compared without case). A computer not seen
// yet is entered with the current default first, so that later changes of
// the default no longer reach it. An empty name gives the default and stores
// nothing.
uint32_t GetBlockMask(const std::string& pc);
// An empty name does nothing.
void SetBlockMask(const std::string& pc, uint32_t mask);
