import { render, screen } from '@testing-library/react';

import { App } from './App';

test('the workspace root renders', () => {
  render(<App />);
  expect(screen.getByText('Tessarka')).toBeTruthy();
});
