// The component kit's tables and grids read media queries, which jsdom lacks.
import '../shell/testing/polyfills';

// Waits in tests (findBy*, waitFor) poll until their condition holds. Their default limit of one
// second holds on an idle machine only; the suites share a loaded one, so the limit is generous.
import { configure } from '@testing-library/react';

configure({ asyncUtilTimeout: 15_000 });
