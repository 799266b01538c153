/*
 * An empty type that the runtime's Game holds as a member.
 */
#pragma once
struct Node {};
