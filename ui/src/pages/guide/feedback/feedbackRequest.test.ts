// The feedback query string: both keys in order, every value form-encoded
// exactly as typed, empty values kept.
import { describe, expect, it } from 'vitest';
import { feedbackQuery } from './feedbackRequest';

describe('feedbackQuery', () => {
  it.each([
    ['', '', 'entry.1706111324=&entry.206001505='],
    ['Nice app', 'me@example.com', 'entry.1706111324=Nice+app&entry.206001505=me%40example.com'],
    ['a&b=c+d', 'x', 'entry.1706111324=a%26b%3Dc%2Bd&entry.206001505=x'],
    ['Grüße, 東京', '', 'entry.1706111324=Gr%C3%BC%C3%9Fe%2C+%E6%9D%B1%E4%BA%AC&entry.206001505='],
    ['  two\nlines ', 'not an address', 'entry.1706111324=++two%0Alines+&entry.206001505=not+an+address'],
    ['100% *sure*_-.~', '', 'entry.1706111324=100%25+*sure*_-.%7E&entry.206001505='],
  ])('%j and %j give %s', (feedback, email, expected) => {
    expect(feedbackQuery(feedback, email)).toBe(expected);
    // Decoding the string gives back exactly what was typed.
    expect([...new URLSearchParams(expected)]).toEqual([
      ['entry.1706111324', feedback],
      ['entry.206001505', email],
    ]);
  });
});
