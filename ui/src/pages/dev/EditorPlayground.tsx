// Development builds only: the guide editor on a page of its own, beside the
// markdown it writes, until the guide workspace hosts it.
import { useState } from 'react';
import { GuideEditor } from '../../guide/GuideEditor';

const sample = `# A guide

Read [greet][0] first, then the **parser**.

- one
- two

[0]: quorvels||0.1||src/app.js||root:function_declaration:greet:identifier:greet
`;

export default function EditorPlayground() {
  const [markdown, setMarkdown] = useState(sample);
  const [clicked, setClicked] = useState('');
  return (
    <div style={{ display: 'flex', gap: 16, padding: 16, height: '100vh', boxSizing: 'border-box' }}>
      <div style={{ flex: 1, overflow: 'auto' }}>
        <GuideEditor
          content={sample}
          onContentChange={setMarkdown}
          onSymbolClick={(path, id, name, version) => setClicked(`${name} (${path}, ${id}, ${version})`)}
        />
      </div>
      <div style={{ flex: 1, overflow: 'auto' }}>
        <p>Last symbol clicked: {clicked || 'none'}</p>
        <pre style={{ whiteSpace: 'pre-wrap' }}>{markdown}</pre>
      </div>
    </div>
  );
}
