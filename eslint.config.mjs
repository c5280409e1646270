// The JavaScript check of `make lint`: ESLint's recommended rules, with the
// globals of the place where each file runs.
import js from '@eslint/js';
import globals from 'globals';

// The files that run in the audio worklet's scope rather than the page's.
const worklet = ['web/audio.js'];

export default [
  { ignores: ['build*/', '**/node_modules/', 'third_party/'] },
  js.configs.recommended,
  {
    // The page: ES modules in the browser.
    files: ['web/**/*.js'],
    ignores: worklet,
    languageOptions: { sourceType: 'module', globals: globals.browser },
  },
  {
    // The sound output: no window, no document, the worklet's own names.
    files: worklet,
    languageOptions: { sourceType: 'module', globals: { ...globals.audioWorklet, ...globals.builtin } },
  },
  {
    // The module's calls into the page: an emscripten --js-library, whose
    // functions see the names of emscripten's runtime.
    files: ['platform/hosts/web/**/*.js'],
    languageOptions: {
      sourceType: 'script',
      globals: {
        ...globals.browser,
        mergeInto: 'readonly', LibraryManager: 'readonly', Module: 'readonly',
        Asyncify: 'readonly', HEAPU8: 'readonly', HEAP16: 'readonly',
        UTF8ToString: 'readonly',
      },
    },
  },
  {
    // The page's tests and benchmarks run in node; the functions they hand
    // to the page (page.evaluate) run in the browser.
    files: ['tests/web/**/*.mjs', 'bench/**/*.mjs', 'eslint.config.mjs'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
];
