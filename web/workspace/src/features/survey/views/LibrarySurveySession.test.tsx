import { fireEvent, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';

import { pickFixture } from '../../../test/pickFixture';
import { renderPage } from '../../../test/renderPage';
import { useServiceFixtures } from '../../../test/service';
import { LibrarySurveySession } from './LibrarySurveySession';

const service = useServiceFixtures();
const USER = { sub: 'u1' };

describe('library review list', () => {
  it('lists named sessions and opens a review or a search', async () => {
    pickFixture(service, 'library-survey-sessions');
    renderPage(<LibrarySurveySession />, { user: USER });
    fireEvent.click(await screen.findByText('GNN review'));
    expect(screen.getByTestId('location').textContent).toBe('/app/library/survey/f9a0b1c2-3d4e-4f5a-8b6c-7d8e9f0a1b23');
    expect(screen.queryByText('unnamedConversation')).toBeNull();
    fireEvent.click(screen.getByText('Quick look'));
    expect(screen.getByTestId('location').textContent).toBe('/app/search/b1c2d3e4-5f6a-4b7c-8d8e-9f0a1b2c3d45');
    const body = JSON.parse(service.requests.find((r) => r.url.pathname.endsWith('/kb/chat/sessions/list'))!.body);
    expect(body).toMatchObject({ category: ['survey'], page_size: 2000 });
  });

  it('shows the load failure', async () => {
    pickFixture(service, 'library-survey-sessions-failed');
    renderPage(<LibrarySurveySession />, { user: USER });
    expect(await screen.findByRole('alert')).toHaveProperty('textContent', 'Failed to load');
  });
});
