// The guide page's decisions about its file on disk: after a change was
// noticed, before a save, and whether a recovery copy is offered.
import { describe, expect, it } from 'vitest';
import { beforeSave, offersRecovery, onDiskChange, type DiskText } from './diskSync';

// [case, base, editor, disk, after a change, before a save]
const cases: [string, DiskText, string, DiskText, string, string][] = [
  ['nothing changed', 'a', 'a', 'a', 'none', 'write'],
  ['edited here only', 'a', 'a+', 'a', 'none', 'write'],
  ['changed on disk only', 'a', 'a', 'b', 'reload', 'ask-conflict'],
  ['changed on both sides', 'a', 'a+', 'b', 'conflict', 'ask-conflict'],
  ['both sides made the same change', 'a', 'b', 'b', 'adopt', 'unchanged'],
  ['deleted on disk', 'a', 'a', null, 'deleted', 'ask-recreate'],
  ['deleted on disk, edited here', 'a', 'a+', null, 'deleted', 'ask-recreate'],
  ['known to be gone, still gone', null, 'a', null, 'none', 'ask-recreate'],
  ['recreated with the text shown', null, 'a', 'a', 'adopt', 'unchanged'],
  ['recreated with other text', null, 'a', 'b', 'conflict', 'ask-conflict'],
  ['emptied on disk', 'a', 'a', '', 'reload', 'ask-conflict'],
];

describe('the guide file against the disk', () => {
  it.each(cases)('%s', (_, base, editor, disk, afterChange, save) => {
    expect(onDiskChange({ base, editor, disk })).toBe(afterChange);
    expect(beforeSave({ base, editor, disk })).toBe(save);
  });
});

describe('offersRecovery', () => {
  it.each([
    ['a copy newer than the file', { text: 'mine', savedMs: 2000, fileMs: 1000 }, 'disk', true],
    ['a copy older than the file', { text: 'mine', savedMs: 1000, fileMs: 2000 }, 'disk', false],
    ['a copy as old as the file', { text: 'mine', savedMs: 1000, fileMs: 1000 }, 'disk', false],
    ['a copy equal to the file', { text: 'disk', savedMs: 2000, fileMs: 1000 }, 'disk', false],
    ['a copy of a guide that is gone', { text: 'mine', savedMs: 1000, fileMs: null }, null, true],
  ])('%s', (_, copy, disk, offered) => {
    expect(offersRecovery(copy, disk)).toBe(offered);
  });
});
