// The question for the folder given on the command line, sent while the rest
// of the user interface's scripts are still being evaluated: main.tsx imports
// this module first and awaits the answer only before its first render.
import { takeStartupFolder } from '../backend/shellServices';

export const startupFolder: Promise<string | null> = takeStartupFolder();
